#pragma once
#include "services/first/first.h"
