// Linked, with singlethreadguard.cpp, into the test programs scripts/tsan-unthreaded.txt lists:
// marks the program as listed, so that the guard is on in it whatever the environment.

extern "C" const int kl_single_thread_whole_program = 1;
