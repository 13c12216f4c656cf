#pragma once

#include <string>
#include <vector>

namespace Transport::v1 {

// Private ranges: 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16 and link-local 169.254.0.0/16.
bool IsPrivateIP(const char* address);

// 0 on success, 1 when the name does not resolve to an IPv4 address.
int HostnameToIp(const char* hostName, std::string& address);

std::string HostName();

// IPv4 addresses of the interfaces that are up and multicast-capable; never empty.
std::vector<std::string> DetermineInterfaces();

bool PreferredPublicIP(std::string& address);

// The address under which this host is published.
std::string DetermineHost();

std::string UserName();

}  // namespace Transport::v1
