/*
 * Says hello, then forks one new PC for each Fork message that brings a socket, and reports
 * whether the fork worked.
 */
#include "host/session/snapshot_server.h"

#include <unistd.h>

#include "host/session/channel.h"
#include "host/session/forwarder.h"
#include "host/session/process.h"

namespace host::session {

int SnapshotServer::serve() {
    if (!sayHello(commands_)) _exit(0);
    for (;;) {
        Message m;
        if (!receive(commands_, m)) _exit(0);
        if (m.header.kind != Kind::Fork || m.fd < 0) {
            if (m.fd >= 0) ::close(m.fd);
            continue;
        }
        const int pc = forkOnItsOwn();
        // The new PC gives up commands_, which stays the snapshot's to answer on.
        if (pc == 0) {
            ::close(commands_);
            return m.fd;
        }
        ::close(m.fd);
        if (!send(commands_, header(Kind::Forked, pc > 0 ? 1 : 0))) _exit(0);
    }
}

}  // namespace host::session
