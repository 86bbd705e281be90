#!/usr/bin/env python3
"""Writes examples/runout.csv: radial runout of 20 samples of 5 parts (mm), bounded at zero and
skewed to the right, as runout is; the capability examples of the non-normal methods use it."""
import random
from pathlib import Path

rng = random.Random(20240308)
rows = ["sample;Биение"]
for sample in range(1, 21):
    for _ in range(5):
        rows.append(f"{sample};{rng.lognormvariate(-3.6, 0.45):.4f}".replace(".", ","))
Path(__file__).with_name("runout.csv").write_text("\n".join(rows) + "\n", encoding="utf-8")
