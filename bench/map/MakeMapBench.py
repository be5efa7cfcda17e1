"""Writes the map benchmark's source: 128 x 128 tiles, five layers (two plain, a flat path, a raised
hedge and a sunken pond drawn as corners), 2000 placed objects, event spots and cell lists.

    MakeMapBench.py OUTPUT.qvm.txt
"""

import random
import sys

SIZE = 128


def corners(rng, density):
    """Blobs of filled corner points: random seeds grown once to their neighbours."""
    points = [[False] * (SIZE + 1) for _ in range(SIZE + 1)]
    for _ in range(int(SIZE * SIZE * density)):
        x, y = rng.randrange(SIZE + 1), rng.randrange(SIZE + 1)
        for dx in (0, 1):
            for dy in (0, 1):
                if x + dx <= SIZE and y + dy <= SIZE:
                    points[y + dy][x + dx] = True
    return "\n".join("".join("x" if point else "." for point in row) for row in points)


def main(output):
    rng = random.Random(7)
    lines = ["# The map benchmark's map, made by bench/map/MakeMapBench.py.", f"map Bench {SIZE} {SIZE}", "version 108",
             "house 0", "start 128 128"]
    lines += ["layer Ground plain", "models Res/MapRes/Tile/Ground/Ground_01.dat Res/MapRes/Tile/Ground/Ground_02.dat", "grid"]
    lines += [" ".join(str(rng.randint(1, 2)) for _ in range(SIZE)) for _ in range(SIZE)]
    for name, words, density in (("Path", "height 0", 0.02), ("Hedge", "height 4", 0.01), ("Pond", "water height -3", 0.01)):
        lines += [f"layer {name} autotile {words}", f"pieces Res/MapRes/Tile/{name}/{name}_%02d.dat", "corners", corners(rng, density)]
    lines += ["layer Deco plain", "models Res/MapRes/Tile/Sand/Sand_01.dat Res/MapRes/Tile/Sand/Sand_02.dat Res/MapRes/Tile/Ground/Ground_02.dat", "grid"]
    lines += [" ".join(str(rng.choice((0, 0, 0, 1, 2, 3))) for _ in range(SIZE)) for _ in range(SIZE)]
    lines += ["template Tree01 Tree01", "template Tree02 Tree02", "template Rock01 Rock01", "template House01 House01"]
    for _ in range(2000):
        lines.append(f"place {rng.randrange(4)} {rng.randrange(2 * SIZE + 1)} {rng.randrange(2 * SIZE + 1)} "
                     f"{rng.uniform(0.5, 1.5):.3f} 0 0 1")
    for spot in range(20):
        lines += [f"spot Spot{spot} {rng.randrange(2 * SIZE)} {rng.randrange(2 * SIZE)}", "event",
                  f"condition Flag{spot} 1 0 0 0 {spot} 0 0 0", "npc 1 1.0", "trigger 1", f"command TALK 0 Line {spot}"]
    for block, count in (("blocked", 500), ("props", 10), ("reserved", 50)):
        cells = []
        for _ in range(count):
            cells += [str(rng.randrange(2 * SIZE + 1)), str(rng.randrange(2 * SIZE + 1))]
        lines.append(block + " " + " ".join(cells))
    lines.append("houseblock 0 0")
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
