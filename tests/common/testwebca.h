// A test certificate authority and a server certificate it signs for 127.0.0.1 (and one more
// address when given), made by openssl in a folder (ca.pem, server.pem, server.key and their
// by-products), for the stand-in web services tests run on loopback or in their namespaces.
#pragma once

#include <cstdlib>
#include <string>

// False when openssl failed; the folder then holds whatever it wrote.
inline bool BMakeTestWebCA(const std::string &strDir, const std::string &strExtraIP = "")
{
    const std::string strSAN = "IP:127.0.0.1" + (strExtraIP.empty() ? std::string() : ",IP:" + strExtraIP);
    const std::string strCmd =
        "cd '" + strDir + "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=KelvoLinkTestCA "
        "-keyout ca.key -out ca.pem && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout server.key "
        "-out server.csr && printf 'subjectAltName=" + strSAN + "\\n' > ext.cnf && openssl x509 -req -in server.csr "
        "-CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf -out server.pem";
    return system(("(" + strCmd + ") >/dev/null 2>&1").c_str()) == 0;
}
