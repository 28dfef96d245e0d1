#pragma once
#include <string>
#include <string_view>
#include <vector>

// The page's query string as the command line it stands for, so that one
// parser, with its grammar and its messages, serves both:
//   "?clock=12:34:56.78&keys=0,@500,right&eight-colour"
//   -> "--clock=12:34:56.78" "--keys=0,@500,right" "--eight-colour"
// Each name=value pair becomes "--name=value" and a bare name "--name", both
// percent-decoded ('+' as a space, as forms send it). Empty pairs ("&&") are
// dropped; a leading '?' is optional.
std::vector<std::string> QueryArguments(std::string_view query);
