#!/usr/bin/python3
"""A relay between a PostgreSQL client and server that strips the client's
protection, as an attacker on a fair's Wi-Fi would: it speaks TLS to the
server and removes SCRAM-SHA-256-PLUS from the server's offer, and toward
the client it either refuses TLS (the refusing port) or ends the client's
TLS with a certificate of its own (the posing port). A third port passes
every byte through as it is, and none while a file "freeze" lies beside
ENV_FILE: a server that stops answering.

    strip_relay.py SERVER_PORT CERT KEY ENV_FILE

writes REFUSING_PORT, POSING_PORT and FREEZING_PORT into ENV_FILE and
relays until killed.
"""
import os
import time
import socket
import ssl
import struct
import sys
import threading

SSL_REQUEST = 80877103
GSS_REQUEST = 80877104
server_port, cert, key, env_file = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]


def read_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def to_server():
    sock = socket.create_connection(("127.0.0.1", server_port))
    sock.sendall(struct.pack("!ii", 8, SSL_REQUEST))
    if read_exactly(sock, 1) != b"S":
        raise RuntimeError("the server offers no TLS")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    return context.wrap_socket(sock)


def strip_offer(message):
    """The server's message with SCRAM-SHA-256-PLUS taken out of a SASL offer."""
    if message[0:1] != b"R" or struct.unpack("!i", message[5:9])[0] != 10:
        return message
    names = [n for n in message[9:].split(b"\0") if n and n != b"SCRAM-SHA-256-PLUS"]
    body = struct.pack("!i", 10) + b"".join(n + b"\0" for n in names) + b"\0"
    return b"R" + struct.pack("!i", len(body) + 4) + body


def pump_from_server(server, client):
    try:
        while True:
            head = read_exactly(server, 5)
            body = read_exactly(server, struct.unpack("!i", head[1:5])[0] - 4)
            client.sendall(strip_offer(head + body))
    except (EOFError, OSError):
        pass
    finally:
        for s in (client, server):
            try:
                s.close()
            except OSError:
                pass


def pump_from_client(client, server):
    try:
        while True:
            data = client.recv(65536)
            if not data:
                break
            server.sendall(data)
    except OSError:
        pass
    finally:
        try:
            server.close()
        except OSError:
            pass


def serve(client, posing):
    try:
        while True:
            head = read_exactly(client, 8)
            length, code = struct.unpack("!ii", head)
            if length == 8 and code == GSS_REQUEST:
                client.sendall(b"N")
                continue
            if length == 8 and code == SSL_REQUEST:
                if posing:
                    client.sendall(b"S")
                    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                    context.load_cert_chain(cert, key)
                    client = context.wrap_socket(client, server_side=True)
                else:
                    client.sendall(b"N")
                continue
            startup = head + read_exactly(client, length - 8)
            break
        server = to_server()
        server.sendall(startup)
    except (EOFError, OSError, RuntimeError, ssl.SSLError):
        client.close()
        return
    threading.Thread(target=pump_from_server, args=(server, client), daemon=True).start()
    pump_from_client(client, server)


FREEZE = os.path.join(os.path.dirname(os.path.abspath(env_file)), "freeze")


def pass_through(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            while os.path.exists(FREEZE):
                time.sleep(0.05)
            target.sendall(data)
    except OSError:
        pass
    finally:
        for s in (source, target):
            try:
                s.close()
            except OSError:
                pass


def serve_through(client):
    try:
        server = socket.create_connection(("127.0.0.1", server_port))
    except OSError:
        client.close()
        return
    threading.Thread(target=pass_through, args=(server, client), daemon=True).start()
    pass_through(client, server)


def listen(posing):
    sock = socket.socket()
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)

    def accept():
        while True:
            client, _ = sock.accept()
            if posing is None:
                threading.Thread(target=serve_through, args=(client,), daemon=True).start()
            else:
                threading.Thread(target=serve, args=(client, posing), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return sock.getsockname()[1]


refusing, posing, freezing = listen(False), listen(True), listen(None)
with open(env_file + ".tmp", "w") as env:
    env.write(f"REFUSING_PORT={refusing}\nPOSING_PORT={posing}\nFREEZING_PORT={freezing}\n")
os.replace(env_file + ".tmp", env_file)
threading.Event().wait()
