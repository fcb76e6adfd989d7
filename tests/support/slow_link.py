#!/usr/bin/env python3
"""A TCP forwarder to a server on 127.0.0.1 over a long link: every byte
takes a fixed one-way time (argument 2, in ms; default 0) in each direction,
and a new connection takes a round trip before its first byte goes, as TCP's
handshake does. It counts the connections, and the round trips: the
handshake, and each answer of the server that follows something the client
sent (bytes sent without waiting in between, a pipeline, count once).
Prints its port; each line "count" read on its input is answered with a line
"<connections> <round trips>" so far. Ends when its input closes.

    slow_link.py TARGET_PORT [ONE_WAY_MS]
"""
import asyncio
import sys

target = int(sys.argv[1])
delay = float(sys.argv[2]) / 1000 if len(sys.argv) > 2 else 0.0
connections = 0
round_trips = 0


class Link:
    awaiting_answer = False


async def carry(reader, writer, link, from_client):
    """One direction: each chunk delivered one way's time after it came, in order."""
    global round_trips
    loop = asyncio.get_running_loop()
    due = asyncio.Queue()

    async def deliver():
        while True:
            at, data = await due.get()
            if at > loop.time():
                await asyncio.sleep(at - loop.time())
            if not data:
                break
            writer.write(data)
            await writer.drain()
        writer.close()

    delivering = asyncio.create_task(deliver())
    while True:
        try:
            data = await reader.read(65536)
        except OSError:  # a peer that reset its end: as closed
            data = b""
        if data and from_client:
            link.awaiting_answer = True
        elif data and link.awaiting_answer:
            round_trips += 1
            link.awaiting_answer = False
        due.put_nowait((loop.time() + delay, data))
        if not data:
            break
    try:
        await delivering
    except OSError:
        pass


async def serve(client_reader, client_writer):
    global connections, round_trips
    connections += 1
    round_trips += 1
    await asyncio.sleep(2 * delay)  # the client's SYN and the server's answer
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target)
    except OSError:
        client_writer.close()
        return
    link = Link()
    await asyncio.gather(carry(client_reader, server_writer, link, True),
                         carry(server_reader, client_writer, link, False))


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    loop = asyncio.get_running_loop()
    commands = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(commands), sys.stdin)
    while line := await commands.readline():
        if line.strip() == b"count":
            print(connections, round_trips, flush=True)


asyncio.run(main())
