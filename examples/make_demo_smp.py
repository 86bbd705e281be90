#!/usr/bin/env python3
"""Writes demo.smp: an old sample file as the DOS version kept them (code page 866, CR LF).

The shaft length of demo.mvl measured on the DOS workstation: relative values in hundredths of
a millimetre from 120 mm, ten hourly samples of five shafts. Standard library only, fixed seed.
"""
import os
import random

rng = random.Random(20240311)
lines = [
    "; Длина вала - журнал участка 3",
    "VERSION 2",
    "PROCESS Токарная обработка вала",
    "PARAMETER Длина",
    "UNIT мм",
    "DECIMALS 2",
    "LOLIMIT 119.8",
    "UPLIMIT 120.2",
    "NOMINAL 120",
    "BASE 120",
    "MULTIPLIER 0.01",
    "VALUES REL",
    "COMMENT Смена Ёлкина",
    "RESPONSIBLE Мастер участка",
]
for k in range(10):
    lines.append("SAMPLE D:11.03.2024 T:%02d:00" % (8 + k))
    if k == 6:
        lines.append("EVENT Замена резца")
    for _ in range(5):
        lines.append("%d" % round(rng.gauss(2 if k >= 6 else 0, 4)))
lines.append("END")
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo.smp")
with open(path, "wb") as f:
    f.write(("\r\n".join(lines) + "\r\n").encode("cp866"))
