#include <winsock2.h>

#include "server.h"

namespace team {

bool WaitReadable(int socket, int milliseconds, bool write)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(static_cast<SOCKET>(socket), &ready);
    timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return select(0, write ? nullptr : &ready, write ? &ready : nullptr, nullptr, &wait) > 0;
}

}  // namespace team
