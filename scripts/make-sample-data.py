#!/usr/bin/env python3
"""Writes real-looking sample data for trying the programs by hand.

  make-sample-data.py old <folder>
      a data folder of the 0.7x layout with two vehicles (two years of
      fill-ups, maintenance notes with photos, engine-oil and part logs),
      the input of the converter Vantorm
  make-sample-data.py purchases <vehicle folder>
      a "Purchase.log" of the 1.00 layout (oil, filters, additives, wipers)
      in a vehicle folder the main program opens

Every file is an INI file in CP932 with CR LF line ends, as both programs
read them. The data are made from a fixed seed, so two runs write the same.
"""
import datetime
import os
import random
import struct
import sys


def write_ini(path, sections):
    """sections: [(name, [(key, value)])], written in this order."""
    lines = []
    for name, keys in sections:
        lines.append(f"[{name}]")
        lines.extend(f"{k}={v}" for k, v in keys)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


def photo(path, colour):
    """A small 24-bit BMP picture: a shaded field of the colour ("#rrggbb")."""
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    width, height = 320, 240
    row = bytearray()
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            shade = 0.55 + 0.45 * (x + y) / (width + height)
            row += bytes((int(b * shade), int(g * shade), int(r * shade)))
        rows.append(bytes(row))
    pixels = b"".join(rows)  # bottom-up, as BMP stores them; 320*3 needs no padding
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


# (folder, spec keys, fill-up rules, shops)
VEHICLES = [
    {
        "name": "フィット",
        "spec": [("Dealer", "ホンダ"), ("Model", "フィット"), ("Form", "LA-GD1"), ("Year", "2004"),
                 ("Displacement", "1339"), ("Gear", "CVT"), ("Turbo", "ターボなし"), ("Gas", "レギュラー"),
                 ("DeliveryIndex", "1"), ("Delivery", "31250")],
        "start": datetime.date(2007, 4, 2),
        "odometer": 31250,
        "days": (12, 20), "km": (280, 420), "economy": (13.0, 16.5), "gas": "レギュラー",
        "stations": ["ENEOS 国道16号八王子店", "出光 セルフ南大沢", "コスモ石油 多摩センター店"],
    },
    {
        "name": "デミオ",
        "spec": [("Dealer", "マツダ"), ("Model", "デミオ"), ("Form", "DBA-DE3FS"), ("Year", "2008"),
                 ("Displacement", "1348"), ("Gear", "AT"), ("Turbo", "ターボなし"), ("Gas", "レギュラー"),
                 ("DeliveryIndex", "0"), ("Delivery", "12")],
        "start": datetime.date(2008, 2, 16),
        "odometer": 12,
        "days": (18, 30), "km": (250, 380), "economy": (12.0, 15.0), "gas": "レギュラー",
        "stations": ["シェル 相模原中央店", "JA-SS 城山", "ENEOS セルフ橋本"],
    },
]

END = datetime.date(2009, 3, 10)


def price_per_litre(day):
    """The pump price of the time: the summer of 2008 was the peak."""
    peak = datetime.date(2008, 8, 1)
    distance = abs((day - peak).days)
    return max(105, 182 - distance * 0.22)


def fill_ups(v, rng):
    sections, records = [], []
    day, od = v["start"], v["odometer"]
    while day <= END:
        trip = rng.randint(*v["km"])
        od += trip
        litres = round(trip / rng.uniform(*v["economy"]), 2)
        unit = price_per_litre(day)
        tax = "税込" if rng.random() < 0.85 else "税抜"
        total = round(litres * unit) if tax == "税込" else round(litres * unit / 1.05)
        fuel = "使用してない"
        if rng.random() < 0.12:
            fuel = rng.choice(["ワコーズ フューエルワン", "STP ガストリートメント", "ガステックス"])
        memo = rng.choice(["満タン", "満タン", "セルフ", "", "", "高速走行多め", "エアコン使用"])
        when = f"{day:%Y/%m/%d} {rng.randint(7, 21)}:{rng.randint(0, 59):02d}:{rng.randint(0, 59):02d}"
        keys = [("Od", str(od)), ("Amount", f"{litres:g}"), ("Tax", tax), ("Price", str(total)),
                ("Gas", v["gas"]), ("GS", rng.choice(v["stations"])), ("Fuel", fuel)]
        if memo:
            keys.append(("Memo", memo))
        sections.append((when, keys))
        records.append((day, od))
        day += datetime.timedelta(days=rng.randint(*v["days"]))
    return sections, records


def odometer_on(records, day):
    last = records[0][1]
    for d, od in records:
        if d > day:
            break
        last = od
    return last


def part_logs(v, records, rng):
    """{file: sections}: the engine oil every 5000 km or so, the rest now and then."""
    logs = {}
    oil, filter_ = [], []
    next_km = records[0][1] + 800
    for day, od in records:
        if od < next_km:
            continue
        next_km = od + rng.randint(4500, 5500)
        additive = "ワコーズ スーパーフォアビークル" if rng.random() < 0.3 else "未使用"
        shop, kind = rng.choice([("オートバックス 多摩ニュータウン店", 1), ("イエローハット 八王子店", 1),
                                 (f"{v['spec'][0][1]}ディーラー", 2)])
        oil.append((f"{day:%Y/%m/%d}", [
            ("Od", str(od)), ("Use", rng.choice(["カストロール GTX 5W-30", "モービル1 0W-20", "純正 0W-20"])),
            ("Additive", additive), ("Flushing", "未使用"), ("Place", shop), ("PlaceNum", str(kind)),
            ("Price", str(rng.choice([3980, 4280, 4980, 5480]))), ("Memo", "4L")]))
        if len(oil) % 2 == 0:
            filter_.append((f"{day:%Y/%m/%d}", [
                ("Od", str(od)), ("Use", "PIAA ツインパワー"), ("Place", shop), ("PlaceNum", str(kind)),
                ("Price", "1280"), ("Memo", "オイル交換と同時")]))
    logs["EOil.log"] = oil
    logs["OilFilter.log"] = filter_

    def once(file, fraction, use, shop, kind, price, memo):
        day, od = records[int(len(records) * fraction)]
        logs[file] = [(f"{day:%Y/%m/%d}", [("Od", str(od)), ("Use", use), ("Place", shop),
                                           ("PlaceNum", str(kind)), ("Price", str(price)), ("Memo", memo)])]

    once("Battery.log", 0.55, "パナソニック カオス 60B24L", "オートバックス 多摩ニュータウン店", 1, 12800,
         "冬前にセルの回りが重くなったため")
    once("Coolant.log", 0.7, "純正 スーパーロングライフクーラント", "ディーラー", 2, 3150, "車検時")
    once("BrakeOil.log", 0.7, "純正 DOT3", "ディーラー", 2, 2625, "車検時")
    once("SparkPlug.log", 0.3, "NGK イリジウムIX", "ガレージ山田", 3, 6400, "4本")
    once("AirCleaner.log", 0.45, "純正エレメント", "ENEOS 国道16号八王子店", 0, 2480, "")
    if v["name"] == "フィット":
        once("ATF.log", 0.8, "ホンダ ウルトラHMMF", "ディーラー", 2, 5880, "CVTフルード")
        once("BrakePad.log", 0.6, "純正フロントパッド", "ディーラー", 2, 9450, "残り2mm")
    return logs


def notes(v, records, folder, rng):
    photos = os.path.join(folder, "Photo")
    shots = [("エンジンルーム", "#405070"), ("下回り", "#506040"), ("フロントタイヤ", "#604040")]
    for name, colour in shots:
        photo(os.path.join(photos, f"{name}.bmp"), colour)
    items = [
        (0.1, "点検", "12ヶ月点検", "ディーラー", 2, 12600, 2, ["ブレーキ周り異常なし", "ワイパーゴム劣化あり"]),
        (0.25, "洗車", "手洗い洗車", "ENEOS 国道16号八王子店", 0, 2000, 0, []),
        (0.4, "修理", "左リアドアのへこみ板金", "鈑金工房タカハシ", 3, 31500, 1,
         ["スーパーの駐車場でぶつけられた", "相手の保険で修理"]),
        (0.6, "タイヤ交換", "スタッドレスに交換", "イエローハット 八王子店", 1, 2100, 1, ["ブリヂストン REVO GZ"]),
        (0.75, "車検", "継続車検", "ディーラー", 2, 98700, 3, ["重量税・自賠責込み", "次回 2011/04"]),
        (0.9, "洗車", "コーティング", "キーパーラボ 多摩店", 7, 15800, 0, []),
    ]
    sections = []
    for fraction, kind, content, shop, place_num, price, photo_count, memo in items:
        day, _ = records[int(len(records) * fraction)]
        keys = [("Assortment", kind), ("Content", content), ("Place", shop), ("PlaceNum", str(place_num)),
                ("Price", str(price)), ("PhotoNum", str(photo_count))]
        for j in range(photo_count):
            name, _ = shots[j]
            keys.append((f"Photo{j}", f"{name},{os.path.join(photos, name + '.bmp')}"))
        keys.append(("MemoNum", str(len(memo))))
        keys.extend((f"Memo{i}", line) for i, line in enumerate(memo))
        sections.append((f"{day:%Y/%m/%d} 10:{rng.randint(10, 59)}:00", keys))
    return sections


def old_folder(target):
    # The notes store each photo's full path, as the old program did: a
    # relative one would be taken relative to the program folder, not to
    # where this script ran.
    target = os.path.abspath(target)
    rng = random.Random(20090310)
    for v in VEHICLES:
        folder = os.path.join(target, v["name"])
        write_ini(os.path.join(folder, v["name"] + ".rvd"), [("SPEC", v["spec"])])
        mileage, records = fill_ups(v, rng)
        write_ini(os.path.join(folder, "Mileage.log"), mileage)
        write_ini(os.path.join(folder, "Note.log"), notes(v, records, folder, rng))
        for file, sections in part_logs(v, records, rng).items():
            write_ini(os.path.join(folder, file), sections)


PURCHASES = [
    # (date, category, sub-category, maker, goods, quantity, unit, shop, price, number, used, memo)
    ("2008/04/05", "オイル", "エンジンオイル", "カストロール", "GTX 5W-30", "4", "L",
     "[カー用品店] オートバックス 多摩ニュータウン店", 3980, 2, "4", "2缶まとめ買い"),
    ("2008/04/05", "フィルター", "オイルフィルター", "PIAA", "ツインパワー Z1", "1", "個",
     "[カー用品店] オートバックス 多摩ニュータウン店", 1280, 2, "1", ""),
    ("2008/06/21", "ケミカル", "燃料添加剤", "ワコーズ", "フューエルワン", "200", "ml",
     "[ガソリンスタンド] ENEOS 国道16号八王子店", 1890, 1, "200", "ガソリン満タン時に1本"),
    ("2008/09/13", "ケミカル", "燃料添加剤", "STP", "ガストリートメント", "155", "ml",
     "[カー用品店] イエローハット 八王子店", 698, 3, "155", ""),
    ("2008/10/04", "消耗品", "ワイパー", "PIAA", "シリコートワイパー 650mm", "1", "個",
     "[カー用品店] イエローハット 八王子店", 2480, 1, "0", "運転席側"),
    ("2008/10/04", "消耗品", "ワイパー", "PIAA", "シリコートワイパー 350mm", "1", "個",
     "[カー用品店] イエローハット 八王子店", 1880, 1, "0", "助手席側"),
    ("2008/11/22", "ケミカル", "オイル添加剤", "ワコーズ", "スーパーフォアビークル", "270", "ml",
     "[カー用品店] オートバックス 多摩ニュータウン店", 3360, 1, "0", ""),
    ("2009/01/17", "ケミカル", "ウォッシャー液", "古河薬品", "ウォッシャー液 -30℃", "2", "L",
     "[ガソリンスタンド] 出光 セルフ南大沢", 398, 2, "1.5", "寒冷地用<>凍結防止"),
    ("2009/02/28", "オイル", "エンジンオイル", "モービル", "モービル1 0W-20", "4", "L",
     "[ディーラー] ホンダカーズ八王子", 6825, 1, "0", ""),
]


def purchases(folder):
    sections = []
    for n, row in enumerate(PURCHASES):
        date, cat, sub, maker, goods, qty, unit, shop, price, number, used, memo = row
        sections.append((f"{date} 12:{n:02d}:00", [
            ("Date", date), ("Category", cat), ("SubCategory", sub), ("Maker", maker), ("Goods", goods),
            ("Quantity", qty), ("Unit", unit), ("Place", shop), ("Price", str(price)), ("Number", str(number)),
            ("Used", used), ("Photo", ""), ("Memo", memo)]))
    write_ini(os.path.join(folder, "Purchase.log"), sections)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("old", "purchases"):
        sys.exit(__doc__)
    if sys.argv[1] == "old":
        old_folder(sys.argv[2])
    else:
        purchases(sys.argv[2])


if __name__ == "__main__":
    main()
