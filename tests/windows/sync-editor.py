#!/usr/bin/env python3
"""A sync editor for one connection: prints the port it listens on (on
127.0.0.1), greets the demo that connects, and prints what the demo said:
its greeting and the names of the tracks it asked for, one a line."""
import socket
import struct
import sys

listener = socket.socket()
listener.bind(('127.0.0.1', 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
listener.settimeout(120)
peer, _ = listener.accept()
peer.settimeout(10)
said = b''
try:
    while len(said) < 19:
        said += peer.recv(64)
    peer.sendall(b'hello, demo!')
    while True:
        got = peer.recv(65536)
        if not got:
            break
        said += got
except socket.timeout:
    pass
print(said[:19].decode('latin-1'))
at = 19
while at + 5 <= len(said) and said[at] == 2:
    size = struct.unpack('>I', said[at + 1:at + 5])[0]
    print(said[at + 5:at + 5 + size].decode('latin-1'))
    at += 5 + size
