/*
 * Polls one socket; an error or hang-up also ends the wait as true.
 */
#include <poll.h>

#include "server.h"

namespace team {

bool WaitReadable(int socket, int milliseconds, bool write)
{
    pollfd p{socket, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    return poll(&p, 1, milliseconds) > 0;
}

}  // namespace team
