// knlecho's exit status, the same rule as every program of the project: 0 done, 1 arguments that
// cannot be used (the usage line or the error names them), 2 a run that could not do its job.
#pragma once

constexpr int k_nKnlechoExitBadArguments = 1;
constexpr int k_nKnlechoExitFailed = 2;
