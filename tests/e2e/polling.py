"""Helpers shared by the end-to-end tests: the store's settings frames, and
waiting on a condition with a deadline instead of a fixed sleep."""
import struct
import time
import zlib


def bool_frame(key, value):
    """One put frame of the store's file format, for a boolean setting."""
    name = key.encode()
    body = bytes([1, len(name)]) + name + bytes([3, 1 if value else 0])
    head = struct.pack("<I", 4 + len(body) + 4) + body
    return head + struct.pack("<I", zlib.crc32(head) & 0xFFFFFFFF)


def until(predicate, timeout=20.0, what="condition", interval=0.1, explain=None):
    """The first true value of predicate(); fails after `timeout` seconds,
    with explain()'s text, when given, to show what was there instead."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            message = "timed out waiting for " + what
            if explain is not None:
                message += "\n" + explain()
            raise AssertionError(message)
        time.sleep(interval)
