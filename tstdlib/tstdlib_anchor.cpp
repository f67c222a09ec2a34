// Keeps the tstdlib library non-empty while its first modules are written.
namespace { [[maybe_unused]] int s_ntstdlibAnchor = 0; }
