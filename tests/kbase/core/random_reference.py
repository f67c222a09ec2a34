#!/usr/bin/env python3
"""Reference generator for the kbase uniform random stream, written from the algorithm's
description with plain modular arithmetic (no Schrage factorisation).

usage: random_reference.py SEED COUNT  -> prints COUNT raw draws, then COUNT RandomInt(1, 6)
values after re-seeding, one per line."""
import sys

M = 2**31 - 1
A = 16807


class Stream:
    def __init__(self, seed):
        # The state is -|seed|; the first draw starts from |seed| (1 for 0).
        self.state = -abs(seed)
        self.last = 0
        self.table = [0] * 32

    def draw(self):
        if self.state <= 0 or self.last == 0:
            start = -self.state if self.state < 0 else 1
            # a start that is a multiple of M would stay 0 forever: it starts from 1 instead
            self.state = start % M or 1
            steps = []
            for _ in range(40):
                self.state = (self.state * A) % M
                steps.append(self.state)
            # the last 32 states go into the table from index 31 down to 0
            for i, value in enumerate(steps[8:]):
                self.table[31 - i] = value
            self.last = self.table[0]
        self.state = (self.state * A) % M
        j = self.last // (2**26)
        result = self.table[j]
        self.table[j] = self.state
        self.last = result
        return result

    def rand_int(self, low, high):
        if high - low < 1:
            return low
        span = high - low + 1
        limit = (2**31 - 1) - (2**31 % span)
        while True:
            value = self.draw()
            if value <= limit:
                return low + value % span


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    s = Stream(seed)
    for _ in range(count):
        print(s.draw())
    s = Stream(seed)
    for _ in range(count):
        print(s.rand_int(1, 6))


if __name__ == "__main__":
    main()
