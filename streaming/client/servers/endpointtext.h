// The check of a host[:port] text, apart from the remote-client session that reads such texts
// from the service's lists, so that code which takes one from the user includes nothing more.
#pragma once

// True when pszEndpoint is host[:port] and nothing else: a name of letters, digits, '-' and '.',
// an IPv4 address or a bracketed IPv6 address, and an optional port 1-65535. False for null.
bool BIsValidRemoteClientEndpoint(const char *pszEndpoint);
