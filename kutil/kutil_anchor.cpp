// Keeps the kutil library non-empty while its first modules are written.
namespace { [[maybe_unused]] int s_nkutilAnchor = 0; }
