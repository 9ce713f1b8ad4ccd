#!/usr/bin/env python3
"""A sync editor for the soaks: a TCP server on 127.0.0.1 speaking the sync
trackers' protocol to the demo, as a demo maker's editor left open for hours.

It takes the demo's connection (and each new one: the demo connects again
whenever its script is read again), answers the greeting, sends the keys it
holds for every track the demo asks for, and then, while the link is up,
sets a key or deletes one every few tenths of a second and asks for a save
now and then. Keys stay inside 0 to 1 (every parameter the bundled demo's
tracks drive takes that range) and inside the demo's rows; a track the
editor has taken over always keeps a key, so a save is never refused for an
empty track. The rows the demo sends while it plays are read and dropped.

    sync-editor.py PORT_FILE STATS_FILE [--key-every S] [--save-every S] [--last-row N]

The port the system picked goes to PORT_FILE; STATS_FILE is rewritten each
second with the counts (connections, tracks asked, keys set, keys deleted,
saves), one "name value" a line. SIGTERM ends it after a last write.
"""
import argparse
import os
import random
import select
import signal
import socket
import struct
import time

GREETING_IN = b"hello, synctracker!"
GREETING_OUT = b"hello, demo!"
SET_KEY, DELETE_KEY, GET_TRACK, SET_ROW, PAUSE, SAVE = range(6)
KEYS_A_TRACK = 48   # past this the editor deletes before it adds


class Editor:
    def __init__(self, key_every, save_every, last_row):
        self.key_every = key_every
        self.save_every = save_every
        self.last_row = last_row
        self.keys = {}          # track name -> {row: (value, interpolation)}, kept across connections
        self.peer = None
        self.greeted = False
        self.incoming = b""
        self.tracks = []        # this connection's track names, in the demo's order
        self.stats = dict(connections=0, tracks_asked=0, keys_set=0, keys_deleted=0, saves=0, send_failures=0)
        self.rng = random.Random(21)

    def take(self, peer):
        self.drop()
        peer.setblocking(False)
        self.peer, self.greeted, self.incoming, self.tracks = peer, False, b"", []
        self.stats["connections"] += 1

    def drop(self):
        if self.peer is not None:
            self.peer.close()
        self.peer = None

    def send(self, data):
        if self.peer is None:
            return
        try:
            self.peer.setblocking(True)
            self.peer.settimeout(5)
            self.peer.sendall(data)
            self.peer.setblocking(False)
        except OSError:
            self.stats["send_failures"] += 1
            self.drop()

    def receive(self):
        try:
            data = self.peer.recv(65536)
        except BlockingIOError:
            return
        except OSError:
            data = b""
        if not data:
            self.drop()
            return
        self.incoming += data
        self.parse()

    def parse(self):
        if not self.greeted:
            if len(self.incoming) < len(GREETING_IN):
                return
            if not self.incoming.startswith(GREETING_IN):
                self.drop()
                return
            self.incoming = self.incoming[len(GREETING_IN):]
            self.greeted = True
            self.send(GREETING_OUT)
        while self.peer is not None and self.incoming:
            command = self.incoming[0]
            if command == SET_ROW:
                if len(self.incoming) < 5:
                    return
                self.incoming = self.incoming[5:]
            elif command == GET_TRACK:
                if len(self.incoming) < 5:
                    return
                (length,) = struct.unpack(">I", self.incoming[1:5])
                if len(self.incoming) < 5 + length:
                    return
                name = self.incoming[5:5 + length].decode("utf-8", "replace")
                self.incoming = self.incoming[5 + length:]
                self.asked(name)
            else:
                self.drop()   # the demo sends nothing else

    def asked(self, name):
        index = len(self.tracks)
        self.tracks.append(name)
        self.stats["tracks_asked"] += 1
        for row, (value, kind) in sorted(self.keys.get(name, {}).items()):
            self.send(struct.pack(">BIIfB", SET_KEY, index, row, value, kind))

    def edit(self):
        if not self.tracks:
            return
        index = self.rng.randrange(len(self.tracks))
        held = self.keys.setdefault(self.tracks[index], {})
        if len(held) >= 2 and (len(held) >= KEYS_A_TRACK or self.rng.random() < 0.3):
            row = self.rng.choice(list(held))
            del held[row]
            self.send(struct.pack(">BII", DELETE_KEY, index, row))
            self.stats["keys_deleted"] += 1
        elif held and self.rng.random() < 0.1:
            row = self.rng.randrange(self.last_row + 1)   # most often a row without a key: nothing changes
            if row not in held:
                self.send(struct.pack(">BII", DELETE_KEY, index, row))
                self.stats["keys_deleted"] += 1
        else:
            row = self.rng.randrange(self.last_row + 1)
            value = round(self.rng.random(), 3)
            kind = self.rng.randrange(4)
            held[row] = (value, kind)
            self.send(struct.pack(">BIIfB", SET_KEY, index, row, value, kind))
            self.stats["keys_set"] += 1

    def save(self):
        if self.tracks:
            self.send(bytes([SAVE]))
            self.stats["saves"] += 1

    def write_stats(self, path):
        with open(path + ".new", "w") as out:
            for name, value in self.stats.items():
                out.write(f"{name} {value}\n")
        os.replace(path + ".new", path)


def main():
    options = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    options.add_argument("port_file")
    options.add_argument("stats_file")
    options.add_argument("--key-every", type=float, default=0.4, help="seconds between two key edits")
    options.add_argument("--save-every", type=float, default=30, help="seconds between two saves")
    options.add_argument("--last-row", type=int, default=766, help="the last row a key may take")
    args = options.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    with open(args.port_file + ".new", "w") as out:
        out.write(f"{listener.getsockname()[1]}\n")
    os.replace(args.port_file + ".new", args.port_file)

    editor = Editor(args.key_every, args.save_every, args.last_row)
    running = [True]
    signal.signal(signal.SIGTERM, lambda *_: running.__setitem__(0, False))
    now = time.monotonic()
    next_edit, next_save, next_stats = now + args.key_every, now + args.save_every, now + 1
    while running[0]:
        watched = [listener] + ([editor.peer] if editor.peer is not None else [])
        try:
            ready, _, _ = select.select(watched, [], [], 0.05)
        except InterruptedError:
            continue
        if listener in ready:
            editor.take(listener.accept()[0])
        elif editor.peer is not None and editor.peer in ready:
            editor.receive()
        now = time.monotonic()
        if editor.peer is not None and editor.greeted:
            if now >= next_edit:
                editor.edit()
                next_edit = now + args.key_every
            if now >= next_save:
                editor.save()
                next_save = now + args.save_every
        if now >= next_stats:
            editor.write_stats(args.stats_file)
            next_stats = now + 1
    editor.write_stats(args.stats_file)
    editor.drop()


if __name__ == "__main__":
    main()
