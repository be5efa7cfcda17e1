#!/usr/bin/env python3
"""Makes the shop benchmark's tree: the sample data with 10,000 special items and 3,000 products.

    MakeShopBench.py DATA DATATOOL OUTPUT

OUTPUT/Source is the readable tree (the files the plain parse reads), OUTPUT/Tree the same tree
as the data tool installs it, its scripts loose.
"""
import os
import shutil
import subprocess
import sys

ITEMS = 10000
PRODUCTS = 3000
LANGUAGES = ["en", "uk", "de", "es", "fr", "it"]


def special_items():
    lines = []
    for n in range(ITEMS):
        index = 20000 + n
        names = " ".join(f'Name_{l}="Bench Item {n}"' for l in LANGUAGES)
        descs = " ".join(f'Desc_{l}="A generated item for the benchmark."' for l in LANGUAGES)
        lines.append(f'\t<Item Index="{index}" {names} {descs} Icon="Icon_Etc_00" UseType="Count" MaxUse="10" ItemGrade="{n % 3}"/>')
    return '<?xml version="1.0" encoding="UTF-8"?>\n<ItemList>\n' + "\n".join(lines) + "\n</ItemList>\n"


def products():
    lines = []
    for n in range(PRODUCTS):
        # Items spread over the whole table, so a search from its start would cost on average half of it.
        items = [20000 + (n * 7 + k * 3331) % ITEMS for k in range(1 + n % 3)]
        attributes = [f'DISPLAY="{PRODUCTS - n}"', f'Index="{50000 + n}"', 'Enable="T"', f'New="{"T" if n % 5 == 0 else "F"}"',
                      'Hit="F"', 'Sale="F"', 'Event="F"', 'Rand="F"', 'UseType="Count"', 'Use0="1"', 'Use1="5"', 'Use2="0"',
                      f'PriceType="{"MINT" if n % 4 == 0 else "GOLD"}"', 'Price0="100"', 'Price1="450"', 'Price2="-1"',
                      'Category="SPECIAL"', 'GoldBack="0"', 'Char="-1"']
        attributes += [f'Item{k}="{item}"' for k, item in enumerate(items)] + [f'Item{len(items)}="0"']
        if len(items) > 1:
            attributes += [f'Name_{l}="Bench Set {n}"' for l in LANGUAGES] + ['Icon="Icon_Etc_00"']
        lines.append("\t<Product " + " ".join(attributes) + "/>")
    return '<?xml version="1.0" encoding="UTF-8"?>\n<ProductList>\n' + "\n".join(lines) + "\n</ProductList>\n"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    data, datatool, output = (os.path.abspath(path) for path in sys.argv[1:])
    shutil.rmtree(output, ignore_errors=True)
    source = os.path.join(output, "Source")
    shutil.copytree(data, source)
    with open(os.path.join(source, "Res/Script/Item/Item_Special.xml"), "w", encoding="utf-8") as out:
        out.write(special_items())
    with open(os.path.join(source, "Res/Script/Shop/EU/Shop_EU.xml"), "w", encoding="utf-8") as out:
        out.write(products())
    with open(os.path.join(source, "Manifest.txt"), "a") as manifest:
        manifest.write("loose Res/Script\n")
    subprocess.check_call([sys.executable, datatool, "build", source, os.path.join(output, "Tree")])


if __name__ == "__main__":
    main()
