"""Writes data.json with N items (default 1000) in the application's file format."""
import json
import sys
import uuid

count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
kinds = ["task", "task", "task", "birthday", "anniversary"]
items = []
for i in range(count):
    kind = kinds[i % len(kinds)]
    item = {
        "createdAt": 780000000.0 + i * 60,
        "id": str(uuid.UUID(int=i + 1)).upper(),
        "important": i % 7 == 0,
        "kind": kind,
        "note": "备注 %d：记得带上资料" % i if i % 3 == 0 else "",
        "remind": False,
        "title": "第 %d 件事：整理书架与旧照片" % i,
        "updatedAt": 780000000.0 + i * 60,
    }
    if kind == "task":
        if i % 4 != 0:
            item["day"] = {"year": 2026, "month": 1 + i % 12, "day": 1 + i % 28}
        if i % 5 == 1:
            item["completedAt"] = 790000000.0 + i
    else:
        item["day"] = {"year": 1950 + i % 70, "month": 1 + i % 12, "day": 1 + i % 28}
    items.append(item)
with open(sys.argv[1], "w", encoding="utf-8") as out:
    json.dump({"items": items, "schema": 1}, out, ensure_ascii=False, indent=2, sort_keys=True)
