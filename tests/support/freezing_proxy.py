#!/usr/bin/env python3
"""A TCP forwarder to a server on 127.0.0.1 that can go silent, as a network
that drops does: on SIGUSR1 it stops passing bytes either way and takes new
connections without ever answering or closing them. Prints its port."""
import selectors, signal, socket, sys

target = int(sys.argv[1])
frozen = False
def freeze(*_):
    global frozen
    frozen = True
signal.signal(signal.SIGUSR1, freeze)

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(64)
print(listener.getsockname()[1], flush=True)

sel = selectors.DefaultSelector()
sel.register(listener, selectors.EVENT_READ)
peers = {}
held = []  # connections taken while frozen: never answered
while True:
    for key, _ in sel.select(timeout=0.05):
        sock = key.fileobj
        if sock is listener:
            client, _ = listener.accept()
            if frozen:
                held.append(client)
                continue
            server = socket.create_connection(("127.0.0.1", target))
            peers[client], peers[server] = server, client
            sel.register(client, selectors.EVENT_READ)
            sel.register(server, selectors.EVENT_READ)
        elif not frozen and sock in peers:
            other = peers[sock]
            try:
                data = sock.recv(65536)
                if data:
                    other.sendall(data)
            except OSError:  # a peer that reset its end: as closed
                data = b""
            if not data:
                for s in (sock, other):
                    sel.unregister(s)
                    s.close()
                    peers.pop(s)
    if frozen:
        for s in list(peers):
            try:
                sel.unregister(s)
            except KeyError:
                pass
