#include <winsock2.h>

#include "server.h"

namespace team {

bool WaitReadable(int socket, int milliseconds, bool write)
{
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(static_cast<SOCKET>(socket), &ready);
    // Windows tells a connection that failed in the exception set only.
    FD_SET(static_cast<SOCKET>(socket), &failed);
    timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &wait) > 0;
}

}  // namespace team
