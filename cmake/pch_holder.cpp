// The holder of the test programs' precompiled headers: CMake needs a target to build them in.
int main() { return 0; }
