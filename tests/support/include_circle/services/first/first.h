#pragma once
#include "services/second/second.h"
