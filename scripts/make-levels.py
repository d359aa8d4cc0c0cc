#!/usr/bin/env python3
"""Writes the level layouts content/templates/Level1.json .. Level10.json.

The committed JSON is the content; this script is how it was made, so a change
to every customer (a new part, another agent speed) is one edit here and a rerun.
Layout 1 keeps its tutorial (hand, poses, texts) from the file already there.

    python3 scripts/make-levels.py
"""

import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
TEMPLATES = ROOT / "content" / "templates"

# The shop floor's frame (content/README.md): local +x to the screen's right,
# local +z up the screen, floor at y 0.
FLOOR_ORIGIN = (-1.2, 0.0, 1.7)
FLOOR_TURN = [0, 225, 0]

SHOES = ["Sneaker", "Boot", "Sandal", "Loafer", "HighHeel", "Slipper"]  # the shelf's order
REACTIONS = ["Happy", "Impatient", "Pleased", "Angry"]  # picture k is reaction k
POSES = ["Walk", "Idle", "WalkOut", "Pay", "Impatient", "Talk", "Angry"]  # "Equals" 0 .. 6

ENTRANCE = (-3.9, -6.4)
SERVE_Z = -4.3  # behind the counter, 0.45 clear of it: where the assistant serves from
# Standing places in front of the counter, from the far end to the entrance's.
# Customer n stands at place (n - 1) mod 3: arrivals come 19 s apart and no one
# waits there longer than the 25 s of patience and the 4 s of anger, so a place
# is empty long before the customer three arrivals later comes to it. The far end
# stops at x -1.0: an assistant serving further right stands at the mouth of the
# way between the storage rack and the counter, and a served customer whose walk
# to pay is planned through it stays stuck behind the assistant.
PLACES = [(-1.0, -5.7), (-1.7, -5.7), (-2.4, -5.7)]

# (customers, seconds, cash target): more customers, less time each, higher
# targets; the last arrival (1 + 19 (k - 1) s) keeps 24 s or more to be served.
LEVELS = [
    (1, 120, 100),  # the tutorial
    (3, 90, 300),
    (4, 100, 300),
    (5, 110, 400),
    (6, 126, 500),
    (6, 124, 500),
    (7, 142, 600),
    (8, 160, 600),
    (9, 178, 700),
    (10, 196, 800),
]

def world(x, z, y=0.0):
    k = math.sqrt(0.5)
    return [round(FLOOR_ORIGIN[0] - k * (x + z), 3), y, round(FLOOR_ORIGIN[2] + k * (x - z), 3)]


def ref(name):
    return {"ref": "#" + name}


def hidden(name):
    return {"name": name, "active": False}


def stand(n):
    x, z = PLACES[(n - 1) % len(PLACES)]
    return {
        "name": f"Stand{n}",
        "id": f"stand{n}",
        "tag": "CustomerStand",
        "position": world(x, z),
        "rotation": FLOOR_TURN,
    }


def serving_spot(n):
    # Not a child of the customer: the spot stays across the counter from the
    # standing place whichever way the customer turns.
    x, _ = PLACES[(n - 1) % len(PLACES)]
    return {"name": f"ServeSpot{n}", "id": f"serve{n}", "tag": "Position_Customer", "position": world(x, SERVE_Z),
            "rotation": FLOOR_TURN}


def customer(n):
    return {
        "name": f"Customer{n}",
        "id": f"customer{n}",
        "tag": "Customer",
        "active": False,
        "position": world(*ENTRANCE),
        "rotation": [0, 90, 0],
        "components": [
            {"type": "CustomerScript", "fields": {
                "SpeechBubble": ref(f"bubble{n}"),
                "SpeechBubbleParent": ref(f"bubbleShoes{n}"),
                "BarDecreasing": ref(f"patience{n}"),
                "EmojieParent": ref(f"emojis{n}"),
                "MyPositio": ref(f"serve{n}"),
                "MyBoxesPack": ref(f"boxes{n}"),
            }},
            # A little slower than the assistant's 3.5, so a follower never catches it.
            {"type": "NavAgent", "fields": {"Speed": 2.5, "Acceleration": 30, "StoppingDistance": 0.05,
                                            "AngularSpeed": 540, "Radius": 0.3, "Height": 1.6}},
            # Kinematic: taps reach it and the door's trigger sees it, and nothing pushes it.
            {"type": "CapsuleCollider", "fields": {"Center": [0, 0.8, 0], "Radius": 0.3, "Height": 1.6,
                                                   "Direction": 1}},
            {"type": "RigidBody", "fields": {"IsKinematic": True, "UseGravity": False}},
            {"type": "Animator", "fields": {"Parameter": "Equals", "States": POSES,
                                            "StateValues": list(range(len(POSES)))}},
        ],
        "children": [
            # The bubble, the bar and the reactions turn to face the camera and the bubble
            # pops in each time it shows.
            {"name": "SpeechBubble", "id": f"bubble{n}", "active": False, "position": [0, 2.3, 0],
             "components": [{"type": "SpeechBubbleLookAt"}],
             "children": [{"name": "Shoes", "id": f"bubbleShoes{n}",
                           "children": [hidden(shoe) for shoe in SHOES]}]},
            {"name": "PatienceBar", "active": False, "position": [0, 2.0, 0],
             "components": [{"type": "LookAtCamera"}],
             "children": [{"name": "Fill", "id": f"patience{n}"}]},
            {"name": "Emojis", "id": f"emojis{n}", "position": [0, 2.6, 0],
             "components": [{"type": "LookAtCamera"}],
             "children": [hidden(reaction) for reaction in REACTIONS]},
            {"name": "Boxes", "id": f"boxes{n}", "position": [0, 1.0, 0.35],
             "children": [hidden(shoe + "Box") for shoe in SHOES]},
        ],
    }


def layout(level, customers, seconds, target, tutorial, save_here):
    fields = {
        "LevelTimer": seconds,
        "TotalCustomersInLevel": customers,
        "TargetCash": target,
        "CharacterPositions": [ref(f"stand{n}") for n in range(1, customers + 1)],
        "CustomerCharacters": [ref(f"customer{n}") for n in range(1, customers + 1)],
        "saveHereHelpImage": ref("saveHere"),
    }
    children = [
        {"name": "StandingPlaces", "children": [stand(n) for n in range(1, customers + 1)]},
        {"name": "ServingSpots", "children": [serving_spot(n) for n in range(1, customers + 1)]},
        {"name": "Customers", "children": [customer(n) for n in range(1, customers + 1)]},
        save_here,
    ]
    if tutorial is not None:
        children.append(tutorial)
    return {"objects": [{"name": f"Level{level}", "components": [{"type": "LevelController", "fields": fields}],
                         "children": children}]}


def main():
    first = json.loads((TEMPLATES / "Level1.json").read_text())["objects"][0]
    parts = {child["name"]: child for child in first["children"]}
    tutorial, save_here = parts["Tutorial"], parts["SaveHereHint"]
    save_here["components"] = [{"type": "LookAtCamera"}]
    # The hand's first and last poses point at the customer on its standing place.
    for poses in (child for child in tutorial["children"] if child["name"] == "Poses"):
        for pose in poses["children"]:
            if pose["id"] in ("pose1", "pose5"):
                pose["position"] = world(*PLACES[0], y=1.2)
    for level, (customers, seconds, target) in enumerate(LEVELS, start=1):
        doc = layout(level, customers, seconds, target, tutorial if level == 1 else None, save_here)
        (TEMPLATES / f"Level{level}.json").write_text(json.dumps(doc, indent=1) + "\n")


if __name__ == "__main__":
    main()
