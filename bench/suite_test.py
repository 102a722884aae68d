#!/usr/bin/env python3
"""The benchmark's own checks: the byte comparison it fails on, and the
verdict printed beside each goal."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import suite  # noqa: E402


class FirstDifference(unittest.TestCase):
    def compare(self, a, b, skip=0, length=None):
        with tempfile.TemporaryDirectory() as work:
            paths = [os.path.join(work, "a"), os.path.join(work, "b")]
            for path, data in zip(paths, (a, b)):
                with open(path, "wb") as f:
                    f.write(data)
            return suite.first_difference(*paths, skip, length)

    def test_cases(self):
        header = bytes(18)
        pixels = bytes(range(30))
        changed = bytearray(pixels)
        changed[4] ^= 1
        cases = [
            # (a, b, skip, length, expected), bytes numbered from 1 as cmp does
            (header + pixels, header + pixels, 0, None, None),
            (header + pixels, header + bytes(changed), 0, None, "byte 23"),
            (header + pixels, header + bytes(changed), 18, None, "byte 23"),
            # the header is not compared past skip, nor the rows past length
            (b"\x01" + header[1:] + pixels, header + pixels, 18, None, None),
            (header + pixels, header + bytes(changed), 18, 4, None),
            (header + pixels, header + bytes(changed), 18, 5, "byte 23"),
            (header + pixels, header + pixels[:-1], 0, None, "EOF after byte 47"),
        ]
        for a, b, skip, length, expected in cases:
            with self.subTest(skip=skip, length=length, expected=expected):
                self.assertEqual(self.compare(a, b, skip, length), expected)


class Verdict(unittest.TestCase):
    def test_cases(self):
        cases = [
            (1.2, "<=", 1.2, "met"),
            (1.21, "<=", 1.2, "MISSED"),
            (1.25, ">=", 1.25, "met"),
            (0.8, ">=", 1.25, "MISSED"),
            (None, "<=", 1.2, "not measured"),
        ]
        for value, sense, limit, expected in cases:
            with self.subTest(value=value, sense=sense, limit=limit):
                self.assertEqual(suite.verdict(value, sense, limit), expected)


if __name__ == "__main__":
    unittest.main()
