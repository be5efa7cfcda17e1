"""Writes the text-table benchmark's source: a text list of 10,000 labels in two languages, in
shuffled label order, with line-break escapes. Usage: MakeTextTableBench.py OUTPUT_XML"""

import random
import sys

WORDS = ["serve", "volley", "court", "racket", "lobby", "match", "point", "smash", "rally", "coach"]
KOREAN = ["서브", "발리", "코트", "라켓", "로비", "경기", "점수", "스매시", "랠리", "코치"]


def sentence(rng, words):
    return " ".join(rng.choice(words) for _ in range(rng.randint(4, 12)))


def main():
    rng = random.Random(2024)
    labels = [f"GUI_LABEL_{i:05d}" for i in range(10000)]
    rng.shuffle(labels)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<TextList>"]
    for label in labels:
        english = sentence(rng, WORDS) + "\\n" + sentence(rng, WORDS)
        korean = sentence(rng, KOREAN)
        lines.append(f'\t<Item Label="{label}" TextEN="{english}" TextKR="{korean}"/>')
    lines.append("</TextList>")
    with open(sys.argv[1], "w", encoding="utf-8", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")


main()
