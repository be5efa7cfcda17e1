#!/usr/bin/env python3
"""Makes the item-table fixtures from the sample data tree.

    MakeItemFixtures.py DATA DATATOOL OUTPUT

OUTPUT/Sample is the sample tree DATA as the data tool installs it, its scripts loose. Each
fixture OUTPUT/Fixtures/<name> holds the item, lottery and shop files of the sample with one change
from the table below (most break one rule), its changed file encrypted with the sample's key.
"""
import os
import shutil
import subprocess
import sys

ITEM = "Res/Script/Item/"
LOTTERY = "Res/Script/Lottery/EU/"
SHOP = "Res/Script/Shop/EU/Shop_EU.xml"
TAVI_CAP = '<Item Char="TAVI" Index="2" Path="Res/Mesh/Item/Tavi_Cap_01.dat"/>'
SEFA_DRESS_PRIZE = ('<LotteryItem_Sefa Index="1403" _Name_="Tennis Dress" ShopIndex="21403" QuantityMin="1" '
                    'QuantityMax="1" ChansPer="5" Effect="1"/>')

# name: [(operation, file, arguments...)]; "replace" needs its text exactly once in the file,
# "swap" exchanges the lines holding the two texts, "delete" removes the file.
FIXTURES = {
    "MaxUseTime366": [("replace", ITEM + "Item_Special.xml", 'UseType="Time" MaxUse="365"', 'UseType="Time" MaxUse="366"')],
    "MaxUseCount1000": [("replace", ITEM + "Item_Special.xml", 'UseType="Count" MaxUse="999"', 'UseType="Count" MaxUse="1000"')],
    "MaxUseNone1": [("replace", ITEM + "Item_Cards.xml", 'UseType="N/A" MaxUse="0"', 'UseType="N/A" MaxUse="1"')],
    "UnknownUseType": [("replace", ITEM + "Item_Quick.xml", 'UseType="Time"', 'UseType="Weekly"')],
    "LowerCaseUseType": [("replace", ITEM + "Item_Quick.xml", 'UseType="Time"', 'UseType="time"')],
    "NoNameEn": [("replace", ITEM + "Item_Quick.xml", 'Name_en="Energy Drink" ', "")],
    "UnregisteredIcon": [("replace", ITEM + "Item_Tools.xml", 'Icon="Icon_Etc_12"', 'Icon="Icon_Etc_25"')],
    "PetItemNotCount": [("replace", ITEM + "Item_PetItem.xml", 'UseType="Count" MaxUse="5"', 'UseType="Durable" MaxUse="5"')],
    "CapStyle1": [("replace", ITEM + "Item_Parts.xml", 'Part="CAP" Mesh="2" Tex="0" Hair="0"', 'Part="CAP" Mesh="2" Tex="0" Hair="0" Style="1"')],
    "BodyLegStyle0": [("replace", ITEM + "Item_Parts.xml", 'Hair="0" Style="1" Leg="1"', 'Hair="0" Style="0" Leg="1"')],
    "SocksFoot1": [("replace", ITEM + "Item_Parts.xml", 'Part="SOCKS" Mesh="1" Tex="0" Hair="0" Leg="0" Foot="0"',
                    'Part="SOCKS" Mesh="1" Tex="0" Hair="0" Leg="0" Foot="1"')],
    "StatsOutOfOrder": [("swap", ITEM + "Item_Parts_EU.xml", 'Index="1201"', 'Index="1202"')],
    "FewerStats": [("replace", ITEM + "Item_Parts_EU.xml", "\t<Item Index=\"1502\"", "\t<Unused Index=\"1502\"")],
    "MoreStats": [("replace", ITEM + "Item_Parts_EU.xml", "</ItemList>",
                   '\t<Item Index="1600" UseType="Time" MaxUse="30" Level="1" STR="0" STA="0" DEX="0" WIL="0" AddHP="0" '
                   'SmashSpeed="0" ServeSpeed="0" LobSpeed="0" ChargeshotSpeed="0" BallSpin="0" MoveSpeed="0" Socket="0" '
                   'Gauge="30" GaugeBattle="0" ATSS="0" DFSS="0"/>\n</ItemList>')],
    "UnknownResist": [("replace", ITEM + "Item_Parts_EU.xml", 'Resist="NONE"', 'Resist="HEAVY"')],
    "TwoMeshes": [("replace", ITEM + "Info_Item_Mesh.xml", TAVI_CAP,
                   TAVI_CAP + '\n\t<Item Char="TAVI" Index="2" Path="Res/Mesh/Item/Tavi_Cap_02.dat"/>')],
    "DuplicateIndex": [("replace", ITEM + "Item_Special.xml", "</ItemList>",
                        '\t<Item Index="3001" Name_en="Second Ticket" Name_uk="Second Ticket" Name_de="Zweites Ticket" '
                        'Name_es="Segundo billete" Name_fr="Second ticket" Name_it="Secondo biglietto" '
                        'Icon="Icon_Etc_00" UseType="Count" MaxUse="2"/>\n</ItemList>')],
    "ChansPer23": [("replace", LOTTERY + "EU_Lot_10.xml", 'ChansPer="1.5"', 'ChansPer="2.3"')],
    "RepeatedPrize": [("replace", LOTTERY + "EU_Lot_07.xml", SEFA_DRESS_PRIZE,
                       SEFA_DRESS_PRIZE + '\n\t<LotteryItem_Sefa Index="1403" _Name_="Tennis Dress" ShopIndex="31403" '
                       'QuantityMin="2" QuantityMax="3" ChansPer="7.5" Effect="2"/>')],
    "PrizeWithoutEffect": [("replace", LOTTERY + "EU_Lot_07.xml", 'ChansPer="33.33" Effect="0"', 'ChansPer="33.33"')],
    "MissingPrizeFile": [("delete", LOTTERY + "EU_Lot_10.xml")],
    "MissingItemChar": [("delete", ITEM + "Item_Char.xml")],
    "MissingIconList": [("delete", ITEM + "Info_Item_Icon.xml")],
    "ShopGoldBackOnGold": [("replace", SHOP, 'Price2="3500" Category="SPECIAL" GoldBack="0"',
                            'Price2="3500" Category="SPECIAL" GoldBack="100"')],
    "ShopNoneWithPrice1": [("replace", SHOP, 'Price0="5000" Price1="-1"', 'Price0="5000" Price1="500"')],
    "ShopItem0WithoutItem1": [("replace", SHOP, 'Item0="4001" Item1="0"', 'Item0="4001"')],
    "ShopChar5": [("replace", SHOP, 'Char="2" Item0="0"', 'Char="5" Item0="0"')],
    "ShopPartOfOtherChar": [("replace", SHOP, 'Char="-1" Item0="1101"', 'Char="3" Item0="1101"')],
}


def set_name(relative):
    return os.path.splitext(relative)[0] + ".set"


def change(text, operation, arguments):
    if operation == "replace":
        old, new = arguments
        if text.count(old) != 1:
            sys.exit("fixture text found %d times: %s" % (text.count(old), old))
        return text.replace(old, new)
    first, second = arguments
    lines = text.split("\n")
    a = [i for i, line in enumerate(lines) if first in line]
    b = [i for i, line in enumerate(lines) if second in line]
    if len(a) != 1 or len(b) != 1:
        sys.exit("fixture lines not found once: %s, %s" % (first, second))
    lines[a[0]], lines[b[0]] = lines[b[0]], lines[a[0]]
    return "\n".join(lines)


def make_fixture(data, datatool, sample, folder, operations):
    for tree in ("Res/Script/Item", "Res/Script/Lottery", "Res/Script/Shop"):
        shutil.copytree(os.path.join(sample, tree), os.path.join(folder, tree))
    for operation, relative, *arguments in operations:
        target = os.path.join(folder, set_name(relative))
        if operation == "delete":
            os.remove(target)
            continue
        with open(os.path.join(data, relative), encoding="utf-8") as source:
            text = change(source.read(), operation, arguments)
        plain = target + ".xml"
        with open(plain, "w", encoding="utf-8") as out:
            out.write(text)
        subprocess.check_call([sys.executable, datatool, "encrypt", "--config", os.path.join(data, "Save/Config.ini"), plain, target])
        os.remove(plain)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    data, datatool, output = (os.path.abspath(path) for path in sys.argv[1:])
    shutil.rmtree(output, ignore_errors=True)
    source = os.path.join(output, "SampleSource")
    shutil.copytree(data, source)
    with open(os.path.join(source, "Manifest.txt"), "a") as manifest:
        manifest.write("loose Res/Script\n")
    sample = os.path.join(output, "Sample")
    subprocess.check_call([sys.executable, datatool, "build", source, sample])
    for name, operations in FIXTURES.items():
        make_fixture(data, datatool, sample, os.path.join(output, "Fixtures", name), operations)


if __name__ == "__main__":
    main()
