"""Writes the GUI benchmark's layout into a copy of the sample data tree: 200 controls over the
sample theme on a 10 x 20 grid of 100 x 36 cells (buttons, framed labels, check boxes, gauges and
images in turn), with the theme's text keys, and leaves the scripts and pictures loose."""
import os
import sys

COLUMNS, ROWS, CELL_W, CELL_H = 10, 20, 100, 36


def control(index):
    x = 12 + (index % COLUMNS) * CELL_W
    y = 24 + (index // COLUMNS) * CELL_H
    kind = index % 5
    box = f'x="{x}" y="{y}" w="90" h="30"'
    if kind == 0:
        return (f'  <Control Name="Button{index}" Type="Button" {box} TextID="GUI_OK" TooltipID="TIP_OK">\n'
                '    <State Image="Button_Normal"/>\n    <State Name="Over" Image="Button_Over"/>\n'
                '    <State Name="Pressed" Image="Button_Pressed"/>\n    <State Name="Disabled" Image="Button_Disabled"/>\n'
                '  </Control>\n')
    if kind == 1:
        return (f'  <Control Name="Label{index}" Type="Static" {box} TextID="GUI_CANCEL">\n'
                '    <State Image="Panel_Frame"/>\n  </Control>\n')
    if kind == 2:
        return (f'  <Control Name="Check{index}" Type="CheckBox" {box} TextID="GUI_CLOSE" TooltipID="TIP_CLOSE">\n'
                '    <State Image="Check_Box"/>\n  </Control>\n')
    if kind == 3:
        return (f'  <Control Name="Gauge{index}" Type="Gauge" x="{x}" y="{y + 7}" w="90" h="16" Range="100" Value="{index % 100}">\n'
                '    <State Image="Gauge_Bar"/>\n  </Control>\n')
    return (f'  <Control Name="Image{index}" Type="Static" x="{x}" y="{y}" w="32" h="32">\n'
            '    <State Image="Radio_Mark"/>\n  </Control>\n')


def main():
    tree = sys.argv[1]
    layout = os.path.join(tree, "Res", "Script", "Gui", "Gui_Bench.xml")
    with open(layout, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="utf-8"?>\n<Dialog x="0" y="0" w="1024" h="768">\n')
        out.write("".join(control(index) for index in range(COLUMNS * ROWS)))
        out.write("</Dialog>\n")
    with open(os.path.join(tree, "Manifest.txt"), "a", encoding="utf-8") as manifest:
        manifest.write("loose Res/Script\nloose Res/GuiRes\n")


if __name__ == "__main__":
    main()
