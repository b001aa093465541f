#include <poll.h>

#include "server.h"

namespace team {

bool WaitReadable(int socket, int milliseconds)
{
    pollfd p{socket, POLLIN, 0};
    return poll(&p, 1, milliseconds) > 0;
}

}  // namespace team
