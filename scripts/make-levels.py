#!/usr/bin/env python3
"""Writes the level layouts content/templates/Level1.json .. Level10.json.

The committed JSON is the content; this script is how it was made, so a change
to every customer (a new part, another agent speed) is one edit here and a rerun.
Layout 1 keeps its tutorial (hand, poses, texts) from the file already there,
but for the hand's look and where its poses stand, worked out here from the
game scene's targets and camera.
The customers' order pictures and carried boxes are copies of the game scene's
shelf shoes and packed boxes: change a shoe's look there, then rerun this.

    python3 scripts/make-levels.py
"""

import copy
import json
import math
import re
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
TEMPLATES = ROOT / "content" / "templates"
GAME_SCENE = ROOT / "content" / "scenes" / "Game.json"

# The shop floor's frame (content/README.md): local +x to the screen's right,
# local +z up the screen, floor at y 0. Turned so that local +z, the way a
# customer at the counter faces it, is world +x: the world rotation (0, 90, 0)
# the customer behaviour gives a waiting customer.
FLOOR_ORIGIN = (0.0, 0.0, 0.0)
FLOOR_TURN = [0, 90, 0]

SHOES = ["Sneaker", "Boot", "Sandal", "Loafer", "HighHeel", "Slipper"]  # the shelf's order
REACTIONS = ["Happy", "Impatient", "Pleased", "Angry"]  # picture k is reaction k
POSES = ["Walk", "Idle", "WalkOut", "Pay", "Impatient", "Talk", "Angry"]  # "Equals" 0 .. 6

# Outside the door, straight ahead of the payment place (-3.15, -5.7): the paid
# customer's walk out, a straight line from there, runs the way the world rotation
# (0, -90, 0) it is given faces.
ENTRANCE = (-3.15, -7.5)
SERVE_Z = -4.3  # behind the counter, 0.45 clear of it: where the assistant serves from
# Standing places in front of the counter, from the right to the way round its
# left end. Customer n stands at place (n - 1) mod 3: arrivals come 19 s apart and
# no one waits there longer than the 25 s of patience and the 4 s of anger, so a
# place is empty long before the customer three arrivals later comes to it. The
# first is the tutorial's: its serving spot, where the box is handed over, is as
# far right as the hand-over's camera pose (which shows the left of the shop) still
# shows the assistant standing there whole, so the tutorial's close view, two
# seconds before that camera moves, shows as much of the hand-over as it can. All
# three stay 1.0 or more right of the counter's end (-3.45), so an assistant
# serving never stands in the way round it.
PLACES = [(-1.05, -5.7), (-1.75, -5.7), (-2.45, -5.7)]
BUBBLE_HEIGHT = 2.3  # the speech bubble over a customer's feet

# (customers, seconds, cash target), tuned with scripts/balance.sh: every customer
# must be served to win after the tutorial, and the time left after the last
# arrival (1 + 19 (n - 1) s for n customers) shrinks from 31 s to 16 s, never
# less than the best player's whole serving cycle, payment included. So the best
# player wins every layout, a careless one none after the third, and a middling
# one about half of the last.
LEVELS = [
    (1, 120, 100),  # the tutorial
    (3, 70, 300),
    (4, 81, 400),
    (5, 97, 500),
    (6, 116, 600),
    (6, 115, 600),
    (7, 132, 700),
    (8, 150, 800),
    (9, 169, 900),
    (10, 188, 1000),
]

# Looks. Every mesh is a child object with its own MeshRenderer, so a model is a
# few primitive shapes; the game's objects keep their own poses and colliders.
def mesh(name, shape, color, size, position=None, rotation=None, alpha=None, motion=None, children=None):
    fields = {"Shape": shape, "Color": [round(c, 3) for c in color], "Size": list(size)}
    if alpha is not None:
        fields["Alpha"] = alpha
    obj = {"name": name}
    if position is not None:
        obj["position"] = list(position)
    if rotation is not None:
        obj["rotation"] = list(rotation)
    obj["components"] = [{"type": "MeshRenderer", "fields": fields}] + ([motion] if motion else [])
    if children:
        obj["children"] = children
    return obj


def motion(states, phase=0.0):
    """A StateMotion from {state: (turn, swing, bob, rate)}; a 0 stands for (0, 0, 0)."""
    vec = lambda v: [0, 0, 0] if v == 0 else list(v)
    names = list(states)
    return {"type": "StateMotion", "fields": {
        "States": names,
        "Turn": [vec(states[n][0]) for n in names],
        "Swing": [vec(states[n][1]) for n in names],
        "Bob": [vec(states[n][2]) for n in names],
        "Rate": [states[n][3] for n in names],
        "Phase": phase}}


def figure(look, moves, extras=()):
    """A simple figure standing on its origin, facing +z: legs, body, head with
    hair and eyes, and two arms hanging from shoulder pivots, so a turn of the
    pivot swings the whole arm. `moves` gives each part's motion by state."""
    skin, shirt, trousers, hair = look["skin"], look["shirt"], look["trousers"], look["hair"]

    def arm(side, x):
        pivot = {"name": side, "position": [x, 1.18, 0],
                 "components": [motion(moves[side], 0.5 if side == "RightArm" else 0.0)],
                 "children": [mesh("Sleeve", "Capsule", shirt, [0.12, 0.42, 0.12], [0, -0.19, 0]),
                              mesh("Hand", "Sphere", skin, [0.11, 0.11, 0.11], [0, -0.44, 0])]}
        return pivot

    head = mesh("Head", "Sphere", skin, [0.3, 0.3, 0.3], [0, 1.4, 0], motion=motion(moves["Head"]), children=[
        mesh("Hair", "Sphere", hair, [0.33, 0.2, 0.33], [0, 0.08, -0.02]),
        mesh("LeftEye", "Sphere", [0.1, 0.1, 0.12], [0.05, 0.05, 0.03], [-0.06, 0.02, 0.135]),
        mesh("RightEye", "Sphere", [0.1, 0.1, 0.12], [0.05, 0.05, 0.03], [0.06, 0.02, 0.135])])
    parts = [
        mesh("LeftLeg", "Capsule", trousers, [0.15, 0.72, 0.15], [-0.1, 0.36, 0]),
        mesh("RightLeg", "Capsule", trousers, [0.15, 0.72, 0.15], [0.1, 0.36, 0]),
        mesh("Body", "RoundedBox", shirt, [0.44, 0.56, 0.28], [0, 0.96, 0]),
        head, arm("LeftArm", -0.28), arm("RightArm", 0.28),
    ] + list(extras)
    return {"name": "Figure", "components": [motion(moves["Figure"])], "children": parts}


# What each "Equals" state does to a customer's parts: (turn, swing, bob, rate).
CUSTOMER_MOVES = {
    "Figure": {"Walk": (0, 0, (0, 0.05, 0), 1.5), "Idle": (0, 0, (0, 0.012, 0), 0.4),
               "WalkOut": (0, 0, (0, 0.04, 0), 1.5), "Impatient": (0, (0, 6, 0), 0, 0.8),
               "Angry": ((-4, 0, 0), (0, 12, 0), (0, 0.02, 0), 5.0)},
    "LeftArm": {"Walk": (0, (35, 0, 0), 0, 1.5), "WalkOut": ((-75, 0, 0), (4, 0, 0), 0, 1.5),
                "Talk": ((-30, 0, 0), (20, 0, 0), 0, 1.2), "Angry": ((-50, 0, 0), (25, 0, 0), 0, 5.0)},
    "RightArm": {"Walk": (0, (35, 0, 0), 0, 1.5), "WalkOut": ((-75, 0, 0), (4, 0, 0), 0, 1.5),
                 "Pay": ((-65, 0, 0), (15, 0, 0), 0, 2.0), "Talk": ((-30, 0, 0), (20, 0, 0), 0, 1.2),
                 "Angry": ((-50, 0, 0), (25, 0, 0), 0, 5.0)},
    "Head": {"Impatient": (0, (0, 15, 0), 0, 0.8), "Talk": (0, (8, 0, 0), 0, 2.0)},
}

# Each customer of a layout in its own colours: shirts all differ, the rest cycle.
SHIRTS = [(0.85, 0.25, 0.25), (0.2, 0.4, 0.85), (0.3, 0.7, 0.3), (0.6, 0.3, 0.75), (0.95, 0.8, 0.2),
          (0.95, 0.5, 0.7), (0.2, 0.75, 0.8), (0.85, 0.85, 0.88), (0.55, 0.55, 0.2), (0.5, 0.1, 0.2)]
TROUSERS = [(0.15, 0.18, 0.35), (0.12, 0.12, 0.12), (0.7, 0.6, 0.4), (0.3, 0.45, 0.7), (0.45, 0.45, 0.45)]
HAIR = [(0.1, 0.08, 0.06), (0.45, 0.28, 0.12), (0.9, 0.78, 0.4), (0.7, 0.3, 0.1), (0.75, 0.75, 0.75),
        (0.25, 0.15, 0.1)]
SKIN = [(0.96, 0.8, 0.65), (0.8, 0.6, 0.45), (0.55, 0.38, 0.25), (0.98, 0.86, 0.75)]


def customer_look(n):
    i = n - 1
    return {"shirt": SHIRTS[i % len(SHIRTS)], "trousers": TROUSERS[i % len(TROUSERS)],
            "hair": HAIR[i % len(HAIR)], "skin": SKIN[i % len(SKIN)]}


def world(x, z, y=0.0):
    """A point of the shop floor's frame in the world: turned by FLOOR_TURN about y,
    then moved to FLOOR_ORIGIN."""
    turn = math.radians(FLOOR_TURN[1])
    return [round(FLOOR_ORIGIN[0] + x * math.cos(turn) + z * math.sin(turn), 3), round(FLOOR_ORIGIN[1] + y, 3),
            round(FLOOR_ORIGIN[2] - x * math.sin(turn) + z * math.cos(turn), 3)]


# ---- Poses of the game scene's objects, for the hand and the hint -----------------
# Euler degrees apply about z, then x, then y (CONVENTIONS.md); a pose is a 3x3
# rotation and a position.
def rotation(euler):
    x, y, z = (math.radians(a) for a in euler)
    rx = [[1, 0, 0], [0, math.cos(x), -math.sin(x)], [0, math.sin(x), math.cos(x)]]
    ry = [[math.cos(y), 0, math.sin(y)], [0, 1, 0], [-math.sin(y), 0, math.cos(y)]]
    rz = [[math.cos(z), -math.sin(z), 0], [math.sin(z), math.cos(z), 0], [0, 0, 1]]
    mul = lambda a, b: [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(ry, mul(rx, rz))


def apply(matrix, v):
    return [sum(matrix[i][k] * v[k] for k in range(3)) for i in range(3)]


def scene_point(game, path, local=(0, 0, 0)):
    """The world point at `local` in the object at `path` (names from a root) of the
    game scene. Objects on the way are taken to carry no scale."""
    names = path.split("/")
    objects = game["objects"]
    chain = []
    for name in names:
        obj = next(o for o in objects if o["name"] == name)
        assert "scale" not in obj, f"{path}: {name} is scaled"
        chain.append(obj)
        objects = obj.get("children", [])
    point = list(local)
    for obj in reversed(chain):
        point = apply(rotation(obj.get("rotation", [0, 0, 0])), point)
        point = [p + q for p, q in zip(point, obj.get("position", [0, 0, 0]))]
    return point


def scene_object(game, path):
    objects, obj = game["objects"], None
    for name in path.split("/"):
        obj = next(o for o in objects if o["name"] == name)
        objects = obj.get("children", [])
    return obj


def collider_centre(game, path):
    box = next(c for c in scene_object(game, path)["components"] if c["type"] == "BoxCollider")
    return scene_point(game, path, box["fields"].get("Center", [0, 0, 0]))


def camera_forward(game):
    """The main camera's look, world: its own turn under its rig's."""
    forward = [0, 0, 1]
    for path in ("CameraRig/Main Camera", "CameraRig"):
        forward = apply(rotation(scene_object(game, path).get("rotation", [0, 0, 0])), forward)
    return forward


def ref(name):
    return {"ref": "#" + name}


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


def shop_looks():
    """The shoes' and packed boxes' models as the game scene's shelf and packing
    table have them, by name, so every order picture and carried box looks like
    what the shelf shows."""
    game = json.loads(GAME_SCENE.read_text())
    floor = next(o for o in game["objects"] if o["name"] == "ShopFloor")
    child = lambda o, name: next(c for c in o.get("children", []) if c["name"] == name)
    shelf = child(child(floor, "DisplayShelf"), "Shoes")
    packed = child(child(floor, "PackingTable"), "ReadyBoxes1")
    return ({m["name"]: m.get("children", []) for m in shelf["children"]},
            {m["name"]: m.get("children", []) for m in packed["children"]})


def model(name, looks):
    return {"name": name, "active": False, "children": copy.deepcopy(looks[name])}


def reaction(name, face, mouth, brows=False):
    dark = [0.15, 0.1, 0.1]
    parts = [mesh("LeftEye", "Sphere", dark, [0.04, 0.05, 0.02], [-0.05, 0.03, 0.11]),
             mesh("RightEye", "Sphere", dark, [0.04, 0.05, 0.02], [0.05, 0.03, 0.11]),
             mesh("Mouth", "Box", dark, mouth[0], [0, -0.05, 0.115], rotation=mouth[1])]
    if brows:
        parts += [mesh("LeftBrow", "Box", dark, [0.07, 0.015, 0.02], [-0.05, 0.08, 0.11], rotation=[0, 0, -25]),
                  mesh("RightBrow", "Box", dark, [0.07, 0.015, 0.02], [0.05, 0.08, 0.11], rotation=[0, 0, 25])]
    face = mesh("Face", "Sphere", face, [0.24, 0.24, 0.2], [0, 0.12, 0], children=parts)
    return {"name": name, "active": False, "children": [face]}


# Reaction pictures: small faces, told apart by colour and mouth. The billboard's +z faces the camera.
REACTION_LOOKS = {
    "Happy": ((1.0, 0.85, 0.2), ([0.1, 0.025, 0.02], [0, 0, 0])),
    "Impatient": ((1.0, 0.55, 0.15), ([0.08, 0.015, 0.02], [0, 0, 12])),
    "Pleased": ((0.45, 0.85, 0.35), ([0.12, 0.03, 0.02], [0, 0, 0])),
    "Angry": ((0.9, 0.15, 0.1), ([0.1, 0.02, 0.02], [0, 0, 0])),
}

# The patience bar: the game sets the fill's scale to (patience used, 0.062, 1),
# the first from 0 to 100, so the fill's mesh is a hundredth of the bar wide and
# hangs off the fill's origin at the bar's end: the fill grows from that end.
BAR_WIDTH = 0.8
BAR_HEIGHT = 0.1


def patience_bar(n):
    fill = {"name": "Fill", "id": f"patience{n}", "position": [BAR_WIDTH / 2, 0, 0.01],
            "children": [mesh("Bar", "Box", [0.95, 0.3, 0.15], [BAR_WIDTH / 100, round(BAR_HEIGHT / 0.062, 3), 0.02],
                              [-BAR_WIDTH / 200, 0, 0])]}
    return [mesh("Frame", "Box", [0.15, 0.15, 0.2], [BAR_WIDTH + 0.06, BAR_HEIGHT + 0.06, 0.02], [0, 0, -0.02]),
            mesh("Back", "Box", [0.9, 0.95, 0.85], [BAR_WIDTH, BAR_HEIGHT, 0.02], [0, 0, -0.005]), fill]


def customer(n, shoes, boxes):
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
            # A little slower than the assistant's 3.5, so a follower never catches it; a
            # walk that sets off the other way turns on the spot first, never walking backwards.
            {"type": "NavAgent", "fields": {"Speed": 2.5, "Acceleration": 30, "StoppingDistance": 0.05,
                                            "AngularSpeed": 540, "Radius": 0.3, "Height": 1.6,
                                            "TurnOnTheSpotAbove": 40}},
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
            # The wanted shoe stands in front of a white panel, side on to the camera.
            {"name": "SpeechBubble", "id": f"bubble{n}", "active": False, "position": [0, BUBBLE_HEIGHT, 0],
             "components": [{"type": "SpeechBubbleLookAt"}],
             "children": [mesh("Panel", "RoundedBox", [1, 1, 1], [0.62, 0.42, 0.03], [0, 0.05, 0]),
                          {"name": "Shoes", "id": f"bubbleShoes{n}", "position": [0, -0.06, 0.04],
                           "scale": [1.3, 1.3, 1.3], "children": [model(shoe, shoes) for shoe in SHOES]}]},
            {"name": "PatienceBar", "active": False, "position": [0, 2.0, 0],
             "components": [{"type": "LookAtCamera"}], "children": patience_bar(n)},
            {"name": "Emojis", "id": f"emojis{n}", "position": [0, 2.6, 0],
             "components": [{"type": "LookAtCamera"}],
             "children": [reaction(r, *REACTION_LOOKS[r], brows=(r == "Angry")) for r in REACTIONS]},
            {"name": "Boxes", "id": f"boxes{n}", "position": [0, 1.0, 0.35],
             "children": [model(shoe + "Box", boxes) for shoe in SHOES]},
            figure(customer_look(n), CUSTOMER_MOVES),
        ],
    }


def layout(level, customers, seconds, target, tutorial, save_here, looks, hand_at_follower=None):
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
        {"name": "Customers", "children": [customer(n, *looks) for n in range(1, customers + 1)]},
        save_here,
    ]
    if tutorial is not None:
        children.append(tutorial)
    if hand_at_follower is not None:
        first = next(c for c in children if c["name"] == "Customers")["children"][0]
        next(c for c in first["children"] if c["name"] == "SpeechBubble")["children"].append(hand_at_follower)
    return {"objects": [{"name": f"Level{level}", "components": [{"type": "LevelController", "fields": fields}],
                         "children": children}]}


def dumps(doc):
    """JSON with one object field a line and short lists of values kept on one line, as the scenes are written."""
    text = json.dumps(doc, indent=1)
    return re.sub(r"\[\s+([^\[\]{}]*?)\s+\]", lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]",
                  text) + "\n"


def main():
    first = json.loads((TEMPLATES / "Level1.json").read_text())["objects"][0]
    parts = {child["name"]: child for child in first["children"]}
    tutorial, save_here = parts["Tutorial"], parts["SaveHereHint"]
    # The tutorial's speech texts stand on the canvas, on a white panel under the HUD, clear of every tap target.
    for speech in (child for child in tutorial["children"] if child["name"] == "Speech"):
        for text in speech["children"]:
            kept = [c for c in text.get("components", []) if c["type"] == "UIText"]
            kept[0].setdefault("fields", {}).update({"FontSize": 32, "Color": [0.12, 0.12, 0.16]})
            text["components"] = [{"type": "UIRect", "fields": {"Anchor": [0.5, 0.83, 0], "Size": [660, 76, 0]}},
                                  {"type": "UIImage", "fields": {"Sprite": "panel"}}] + kept
    save_here["components"] = [{"type": "LookAtCamera"}]
    # An arrow pointing down at the storage place.
    save_here["children"] = [mesh("Shaft", "Box", [1.0, 0.85, 0.1], [0.1, 0.22, 0.1], [0, 0.3, 0]),
                             mesh("Head", "Cone", [1.0, 0.85, 0.1], [0.26, 0.22, 0.26], [0, 0.08, 0],
                                  rotation=[180, 0, 0])]
    # The tutorial's hand: a white glove pointing down at what it shows.
    for hand in (child for child in tutorial["children"] if child["name"] == "Hand"):
        white = [0.98, 0.98, 0.98]
        hand["children"] = [mesh("Palm", "RoundedBox", white, [0.2, 0.2, 0.1], [0, 0.12, 0]),
                            mesh("Finger", "Capsule", white, [0.07, 0.22, 0.07], [0, -0.06, 0]),
                            mesh("Cuff", "Box", [0.25, 0.5, 0.9], [0.22, 0.06, 0.12], [0, 0.25, 0])]
    # Each pose puts the finger's tip in front of its step's target, on the camera's
    # line of sight through it: the view is orthographic, so from every camera pose
    # the tip shows over the target and a tap there picks it. The customers are
    # pointed at by the chest, the shop's targets by their colliders' middles. The
    # second open box is the one shown: a customer following the assistant to it
    # comes along the table from the left, where the tutorial's close view shows it.
    game = json.loads(GAME_SCENE.read_text())
    forward = camera_forward(game)
    tip = -0.17  # the finger's end, below the hand's origin
    chest = 1.1
    targets = {
        "pose1": (world(*PLACES[0], y=chest), 0.6),  # the customer waiting at its place
        "pose2": (collider_centre(game, "ShopFloor/DisplayShelf/Shoes/Boot"), 0.3),  # the ordered shoe
        "pose3": (collider_centre(game, "ShopFloor/PackingTable/OpenBox2"), 0.35),  # an open box
        "pose4": (collider_centre(game, "ShopFloor/PackingTable/ReadyBoxes2/BootBox"), 0.35),  # its packed box
    }
    for poses in (child for child in tutorial["children"] if child["name"] == "Poses"):
        poses["children"] = [pose for pose in poses["children"] if pose["id"] in targets]
        for pose in poses["children"]:
            target, before = targets[pose["id"]]
            pose["position"] = [round(t - before * f - (tip if axis == 1 else 0.0), 3)
                                for axis, (t, f) in enumerate(zip(target, forward))]
    # The customer following the assistant stands wherever it caught up, so the last
    # pose rides on its speech bubble, which faces the camera: in the bubble's axes
    # x and y are the screen's, and +z comes toward the camera. The tip goes down the
    # screen by as much as the chest lies below the bubble, and in front of the body.
    upright = math.hypot(forward[0], forward[2])  # how much of a height the screen shows
    hand_at_follower = {"name": "HandPose", "id": "pose5",
                        "position": [0, round((chest - BUBBLE_HEIGHT) * upright - tip, 3), 0.6]}
    # The save-here arrow's tip just over a box standing on the storage rack.
    save_here["position"] = [round(v, 3) + 0.0 for v in scene_point(game, "ShopFloor/Storage/Rack", (0, 1.15, 0))]
    looks = shop_looks()
    for level, (customers, seconds, target) in enumerate(LEVELS, start=1):
        doc = layout(level, customers, seconds, target, tutorial if level == 1 else None, save_here, looks,
                     hand_at_follower if level == 1 else None)
        (TEMPLATES / f"Level{level}.json").write_text(dumps(doc))


if __name__ == "__main__":
    main()
