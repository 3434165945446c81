#!/usr/bin/env python3
"""Reads chosen items of a USDA condensed food table by its own column names and prints
what the nutrient database must hold for them, one item a line:
number|description|31 nutrients in the database's order|grams 1|measure 1|grams 2|measure 2|refuse
Usage: usda_reference.py FILE COUNT  (COUNT items spread evenly over the file)."""
import sys

SR21 = ("NDB_No Shrt_Desc Water Energ_Kcal Protein Lipid_Tot Ash Carbohydrt Fiber_TD "
        "Sugar_Tot Calcium Iron Magnesium Phosphorus Potassium Sodium Zinc Copper Manganese "
        "Selenium Vit_C Thiamin Riboflavin Niacin Panto_Acid Vit_B6 Folate_Tot Folic_Acid "
        "Food_Folate Folate_DFE Choline_Tot Vit_B12 Vit_A_IU Vit_A_RAE Retinol Alpha_Carot "
        "Beta_Carot Beta_Crypt Lycopene Lut_Zea Vit_E Vit_K FA_Sat FA_Mono FA_Poly Cholestrl "
        "GmWt_1 GmWt_Desc1 GmWt_2 GmWt_Desc2 Refuse_Pct").split()
SR22 = SR21[:41] + ["Vit_D_mcg", "Vit_D_IU"] + SR21[41:]
WANTED = ("Water Energ_Kcal Protein Lipid_Tot Carbohydrt Fiber_TD Ash Calcium Phosphorus Iron "
          "Sodium Potassium Magnesium Zinc Copper Manganese Selenium Vit_A_IU Vit_E Thiamin "
          "Riboflavin Niacin Panto_Acid Vit_B6 Folate_Tot Vit_B12 Vit_C FA_Sat FA_Mono FA_Poly "
          "Cholestrl").split()


def number(text):
    try:
        return float(text.strip())
    except ValueError:
        return 0.0


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    with open(path, encoding="cp1252", newline="") as f:
        lines = [l.rstrip("\r\n") for l in f if l.strip()]
    names = {len(SR21): SR21, len(SR22): SR22}[len(lines[0].split("^"))]
    step = max(1, len(lines) // count)
    for line in lines[::step][:count]:
        row = dict(zip(names, line.split("^")))
        text = lambda k: row[k].strip("~")
        out = [text("NDB_No"), text("Shrt_Desc").lower()]
        out += [repr(number(row[k])) for k in WANTED]
        out += [repr(number(row["GmWt_1"])), text("GmWt_Desc1").lower(),
                repr(number(row["GmWt_2"])), text("GmWt_Desc2").lower(),
                str(int(row["Refuse_Pct"] or 0))]
        print("|".join(out))


main()
