#!/usr/bin/env python3
"""Writes assets/world/: the scaled-down Java the bus drives through.

The layout below is the design; this script turns it into the data the game
reads: dense road polylines with heights, chunk exits with their entry points,
teleport and filming points, sea volumes, towns, fields, trees and signs.
Run it again after changing the layout:  python3 scripts/make_world.py
"""
import json
import math
import os
import sys

import route_life

STEP = 10.0            # spacing of road points (m)
EXIT_BACK = 170.0      # exit trigger distance before a road end (m)
ENTRY_IN = 12.0        # entry point distance after a road end (m)
TELEPORT_STEP = 250.0
CINEMATIC_STEP = 200.0
SEA_LEVEL = 0.0

NORTH = (0.0, 2000.0)   # z range of the coastal row
SOUTH = (-2000.0, 0.0)  # z range of the mountain row
SEAM_HEIGHT = 30.0      # terrain height along the seam between the two rows

# Coastline of the Java Sea: world x -> z of the water's edge.
WATER = [(0, 1200), (2000, 1050), (4000, 1050), (6000, 1150), (7700, 1150),
         (10000, 1100), (12000, 1150), (14000, 1050), (16000, 1100)]


def water_z(x):
    for (x0, z0), (x1, z1) in zip(WATER, WATER[1:]):
        if x0 <= x <= x1:
            return z0 + (z1 - z0) * (x - x0) / (x1 - x0)
    return WATER[-1][1] if x > WATER[-1][0] else WATER[0][1]


COAST = dict(width=14.0, lanes=2, shoulder=2.0, kind="coastal")
MOUNTAIN = dict(width=7.5, lanes=1, shoulder=1.5, kind="mountain")
LINK = dict(width=7.5, lanes=1, shoulder=1.5, kind="link")
CITY = dict(width=7.0, lanes=1, shoulder=1.5, kind="city")
# Town side streets off the through roads: they end in the town, so routes never use them.
STREET = dict(width=7.0, lanes=1, shoulder=1.5, kind="street")


# ----------------------------------------------------------------------------
# Road geometry: corners of a polyline rounded with circular arcs, sampled densely.

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def length(v):
    return math.hypot(v[0], v[1])


def norm(v):
    l = length(v)
    return (v[0] / l, v[1] / l)


def rounded(way, radius):
    """Dense (x, z) points along `way` with its corners rounded to `radius`."""
    corners = []  # per interior vertex: (tangent-in point, tangent-out point, centre, radius, turn sign)
    for i in range(1, len(way) - 1):
        a, b, c = way[i - 1], way[i], way[i + 1]
        d0, d1 = norm(sub(b, a)), norm(sub(c, b))
        cross = d0[0] * d1[1] - d0[1] * d1[0]
        dot = max(-1.0, min(1.0, d0[0] * d1[0] + d0[1] * d1[1]))
        theta = math.acos(dot)
        if theta < 1e-6:
            corners.append(None)
            continue
        r = radius
        t = r * math.tan(theta / 2)
        lim = min(length(sub(b, a)), length(sub(c, b))) * 0.45
        if t > lim:
            t = lim
            r = t / math.tan(theta / 2)
        p0 = (b[0] - d0[0] * t, b[1] - d0[1] * t)
        p1 = (b[0] + d1[0] * t, b[1] + d1[1] * t)
        # centre is to the side the road turns to
        side = 1.0 if cross > 0 else -1.0
        nrm = (-d0[1] * side, d0[0] * side)
        centre = (p0[0] + nrm[0] * r, p0[1] + nrm[1] * r)
        corners.append((p0, p1, centre, r, side, theta))
    pts = [way[0]]

    def straight_to(q):
        p = pts[-1]
        l = length(sub(q, p))
        n = max(1, int(math.ceil(l / STEP - 1e-9)))
        for k in range(1, n + 1):
            f = k / n
            pts.append((p[0] + (q[0] - p[0]) * f, p[1] + (q[1] - p[1]) * f))

    for i, cor in enumerate(corners):
        if cor is None:
            straight_to(way[i + 1])
            continue
        p0, p1, centre, r, side, theta = cor
        straight_to(p0)
        a0 = math.atan2(p0[1] - centre[1], p0[0] - centre[0])
        arc = r * theta
        n = max(2, int(math.ceil(arc / STEP)))
        for k in range(1, n + 1):
            a = a0 + side * theta * k / n
            pts.append((centre[0] + r * math.cos(a), centre[1] + r * math.sin(a)))
    straight_to(way[-1])
    # drop near-duplicates
    out = [pts[0]]
    for p in pts[1:]:
        if length(sub(p, out[-1])) > 0.5:
            out.append(p)
    if length(sub(out[-1], way[-1])) > 1e-6:
        out[-1] = way[-1]
    return out


def arc_lengths(pts):
    s = [0.0]
    for a, b in zip(pts, pts[1:]):
        s.append(s[-1] + length(sub(b, a)))
    return s


def heights_along(pts, way, way_heights, flat_start, flat_end):
    """Road height at each dense point: linear between the heights given at the
    waypoints (by their nearest dense point), smoothed, and held flat for the
    given distance at each end (junctions and city terminals stay level)."""
    s = arc_lengths(pts)
    total = s[-1]
    keys = []
    for w, h in zip(way, way_heights):
        best = min(range(len(pts)), key=lambda i: length(sub(pts[i], w)))
        keys.append((s[best], h))
    keys[0] = (0.0, way_heights[0])
    keys[-1] = (total, way_heights[-1])
    if flat_start > 0:
        keys.insert(1, (min(flat_start, total * 0.4), way_heights[0]))
    if flat_end > 0:
        keys.insert(len(keys) - 1, (max(total - flat_end, total * 0.6), way_heights[-1]))
    keys.sort()

    def lin(x):
        for (s0, h0), (s1, h1) in zip(keys, keys[1:]):
            if s0 <= x <= s1:
                return h0 if s1 - s0 < 1e-9 else h0 + (h1 - h0) * (x - s0) / (s1 - s0)
        return keys[-1][1] if x > 0 else keys[0][1]

    base = [lin(x) for x in s]
    # Smooth with a moving window; odd reflection at the ends keeps end heights exact.
    win = 40.0
    out = []
    for i, x in enumerate(s):
        acc, cnt = 0.0, 0
        k = -win
        while k <= win + 1e-9:
            q = x + k
            if q < 0:
                v = 2 * base[0] - lin(-q)
            elif q > total:
                v = 2 * base[-1] - lin(2 * total - q)
            else:
                v = lin(q)
            acc += v
            cnt += 1
            k += 5.0
        out.append(acc / cnt)
    out[0], out[-1] = base[0], base[-1]
    # Flat zones stay exactly flat.
    for i, x in enumerate(s):
        if x <= flat_start - win:
            out[i] = base[0]
        if x >= total - flat_end + win:
            out[i] = base[-1]
    return out


class Road:
    def __init__(self, rid, style, way, heights, radius=150.0, flat_start=0.0, flat_end=0.0):
        self.id = rid
        self.style = style
        self.way = way
        xz = rounded(way, radius)
        ys = heights_along(xz, way, heights, flat_start, flat_end)
        self.pts = [(p[0], y, p[1]) for p, y in zip(xz, ys)]
        self.s = arc_lengths(xz)
        self.length = self.s[-1]

    @property
    def half(self):
        return self.style["width"] / 2

    @property
    def lane_w(self):
        return self.style["width"] / (2 * self.style["lanes"])

    def at(self, s):
        """(position, unit tangent) at arc length s."""
        s = max(0.0, min(self.length, s))
        for i in range(len(self.s) - 1):
            if self.s[i + 1] >= s:
                a, b = self.pts[i], self.pts[i + 1]
                seg = self.s[i + 1] - self.s[i]
                f = 0 if seg < 1e-9 else (s - self.s[i]) / seg
                p = tuple(a[k] + (b[k] - a[k]) * f for k in range(3))
                t = norm((b[0] - a[0], b[2] - a[2]))
                return p, t
        a, b = self.pts[-2], self.pts[-1]
        return b, norm((b[0] - a[0], b[2] - a[2]))

    def lane_point(self, s, forward, lane=None, extra=0.0):
        """Centre of a lane for travel along (forward) or against the road.
        Traffic keeps left: lanes of a direction lie left of it, lane 0 at the
        centre line, the last one at the kerb (the default)."""
        p, t = self.at(s)
        if not forward:
            t = (-t[0], -t[1])
        if lane is None:
            lane = self.style["lanes"] - 1
        off = (lane + 0.5) * self.lane_w + extra
        right = (t[1], -t[0])
        pos = (p[0] - right[0] * off, p[1], p[2] - right[1] * off)
        return pos, yaw_of(t)

    def json(self):
        st = self.style
        return {"id": self.id, "kind": st["kind"], "width": st["width"], "lanes": st["lanes"],
                "shoulder": st["shoulder"],
                "points": [[r2(p[0]), r3(p[1]), r2(p[2])] for p in self.pts]}


def yaw_of(t):
    y = math.degrees(math.atan2(t[0], t[1]))
    y = y % 360.0
    if abs(y - 360.0) < 1e-6:
        y = 0.0
    return round(y, 3)


def r2(v):
    return round(v, 2)


def r3(v):
    return round(v, 3)


def vec(p):
    return [r2(p[0]), r3(p[1]), r2(p[2])]


# ----------------------------------------------------------------------------
# The layout.

class Chunk:
    def __init__(self, name, minx, maxx, zr, base, amp, seed, coastal):
        self.name = name
        self.region = (minx, zr[0], maxx, zr[1])
        self.base, self.amp, self.seed, self.coastal = base, amp, seed, coastal
        self.roads = []
        self.ends = {}   # end id -> (road, "start"/"end", nextScene, next end id)
        self.towns, self.fields, self.scatter, self.signs = [], [], [], []
        self.junctions = []  # see junctions.py: declared with cross_street / fill_junction
        self.edge = {}
        self.edge_fade = 250.0 if coastal else 600.0

    def road(self, *a, **k):
        r = Road(*a, **k)
        self.roads.append(r)
        return r

    def rd(self, rid):
        return next(r for r in self.roads if r.id == rid)


chunks = {}


def chunk(name, minx, maxx, row, base, amp, seed):
    c = Chunk(name, minx, maxx, NORTH if row == "north" else SOUTH, base, amp, seed, row == "north")
    chunks[name] = c
    return c


def link(a, road_a, end_a, b, road_b, end_b):
    chunks[a].ends[(road_a, end_a)] = (b, road_b, end_b)
    chunks[b].ends[(road_b, end_b)] = (a, road_a, end_a)


J = 6.0  # height of the coastal junctions

# North row: the coastal road.
c = chunk("Terrain2", 0, 2000, "north", 6, 6, 1202)
c.road("jakarta", CITY, [(600, 980), (600, 700)], [6, 6], flat_start=300, flat_end=300)
c.road("coast_e", COAST, [(600, 700), (950, 700), (1250, 780), (1500, 780), (1700, 700), (2000, 700)],
       [J, 6, 7, 7, 6, 5], flat_start=80)
c.road("selatan", MOUNTAIN, [(600, 700), (600, 450), (900, 250), (900, 0)], [J, 8, 18, 25], flat_start=80)
c.towns.append(dict(name="Jakarta", centre=[760, 900], radius=260, buildings=425, seed=21, storeys=10))
c.towns.append(dict(name="Jakarta Timur", centre=[1300, 560], radius=160, buildings=100, seed=22))
c.fields += [dict(centre=[1500, 350], size=[500, 300], yaw=0, seed=23)]
c.scatter += [dict(kind="palm", count=240, seed=24, band=[20, 300]), dict(kind="tree", count=550, seed=25, band=[25, 900])]

c = chunk("Terrain3", 2000, 4000, "north", 6, 8, 1303)
# Level for 90 m either side of the river east of Cirebon (route_life.RIVERS), so the
# ferries' decks and both banks' quays meet the road's height.
c.road("pantura", COAST, [(2000, 700), (2400, 700), (2800, 850), (3300, 850), (3392.3, 810.45), (3557.7, 739.55),
                          (3650, 700), (4000, 700)],
       [5, 6, 5, 5, 5.5, 5.5, 6, 5])
c.towns.append(dict(name="Cirebon", centre=[3050, 620], radius=220, buildings=175, seed=31))
c.fields += [dict(centre=[2500, 400], size=[600, 320], yaw=0, seed=32), dict(centre=[3600, 300], size=[500, 400], yaw=15, seed=33)]
c.scatter += [dict(kind="palm", count=330, seed=34, band=[20, 250]), dict(kind="tree", count=450, seed=35, band=[30, 900])]
c.signs.append(dict(text="Cirebon", road="pantura", s=900))

c = chunk("Terrain4", 4000, 6000, "north", 6, 8, 1404)
c.road("pantura", COAST, [(4000, 700), (4350, 700), (4700, 580), (5300, 580), (5650, 700), (6000, 700)],
       [5, 5, 7, 7, 6, 5])
c.towns.append(dict(name="Pekalongan", centre=[5000, 450], radius=200, buildings=137, seed=41))
c.fields += [dict(centre=[4500, 300], size=[500, 300], yaw=-10, seed=42), dict(centre=[5600, 330], size=[450, 380], yaw=0, seed=43)]
c.scatter += [dict(kind="palm", count=330, seed=44, band=[20, 250]), dict(kind="tree", count=450, seed=45, band=[30, 900])]
c.signs.append(dict(text="Pekalongan", road="pantura", s=700))

c = chunk("Terrain5", 6000, 7700, "north", 6, 6, 1505)
c.road("pantura_w", COAST, [(6000, 700), (7000, 700)], [5, J], flat_end=80)
c.road("pantura_e", COAST, [(7000, 700), (7700, 700)], [J, 5], flat_start=80)
c.road("semarang", CITY, [(7000, 700), (7000, 980)], [J, J], flat_start=300, flat_end=300)
c.road("selatan", LINK, [(7000, 700), (7000, 0)], [J, 22], flat_start=80)
c.towns.append(dict(name="Semarang", centre=[7250, 900], radius=260, buildings=350, seed=51, storeys=6))
c.towns.append(dict(name="Semarang Barat", centre=[6700, 880], radius=180, buildings=100, seed=52))
c.fields += [dict(centre=[6450, 350], size=[500, 350], yaw=0, seed=53)]
c.scatter += [dict(kind="palm", count=225, seed=54, band=[20, 250]), dict(kind="tree", count=500, seed=55, band=[30, 900])]

c = chunk("Terrain6", 7700, 10000, "north", 6, 8, 1606)
c.road("pantura", COAST, [(7700, 700), (8100, 700), (8500, 850), (9300, 850), (9700, 700), (10000, 700)],
       [5, 5, 4, 4, 5, 5])
c.towns.append(dict(name="Rembang", centre=[8900, 680], radius=200, buildings=125, seed=61))
c.fields += [dict(centre=[8200, 350], size=[600, 350], yaw=0, seed=62), dict(centre=[9500, 350], size=[500, 350], yaw=0, seed=63)]
c.scatter += [dict(kind="palm", count=390, seed=64, band=[20, 250]), dict(kind="tree", count=400, seed=65, band=[30, 900])]
c.signs.append(dict(text="Rembang", road="pantura", s=900))

c = chunk("Terrain7", 10000, 12000, "north", 6, 6, 1707)
c.road("pantura_w", COAST, [(10000, 700), (11000, 700)], [5, J], flat_end=80)
c.road("pantura_e", COAST, [(11000, 700), (12000, 700)], [J, 5], flat_start=80)
c.road("surabaya", CITY, [(11000, 700), (11000, 960)], [J, J], flat_start=300, flat_end=300)
c.road("selatan", LINK, [(11000, 700), (11000, 0)], [J, 30], flat_start=80)
c.towns.append(dict(name="Surabaya", centre=[11250, 880], radius=260, buildings=400, seed=71, storeys=8))
c.towns.append(dict(name="Surabaya Barat", centre=[10700, 880], radius=220, buildings=150, seed=72))
c.fields += [dict(centre=[10450, 330], size=[600, 350], yaw=0, seed=73)]
c.scatter += [dict(kind="palm", count=225, seed=74, band=[20, 250]), dict(kind="tree", count=450, seed=75, band=[30, 900])]

c = chunk("Terrain8", 12000, 14000, "north", 6, 10, 1808)
c.road("pantura", COAST, [(12000, 700), (12400, 700), (12800, 600), (13400, 600), (13700, 700), (14000, 700)],
       [5, 6, 8, 8, 6, 5])
c.towns.append(dict(name="Probolinggo", centre=[13100, 470], radius=200, buildings=137, seed=81))
c.fields += [dict(centre=[12500, 300], size=[500, 300], yaw=0, seed=82)]
c.scatter += [dict(kind="palm", count=360, seed=84, band=[20, 250]), dict(kind="tree", count=500, seed=85, band=[30, 900])]
c.signs.append(dict(text="Probolinggo", road="pantura", s=850))

c = chunk("Terrain16", 14000, 16000, "north", 8, 12, 1916)
c.road("pantura", COAST, [(14000, 700), (14400, 700), (14800, 800), (15300, 800), (15500, 600), (15500, 520)],
       [5, 6, 7, 7, 8, 8], radius=120, flat_end=80)
# The coastal road narrows into the town's own street, which ends at the harbour.
c.road("banyuwangi", CITY, [(15500, 520), (15500, 300)], [8, 8], flat_start=300, flat_end=300)
c.towns.append(dict(name="Banyuwangi", centre=[15750, 420], radius=230, buildings=275, seed=161, storeys=4))
c.fields += [dict(centre=[14600, 350], size=[450, 300], yaw=0, seed=162)]
c.scatter += [dict(kind="palm", count=330, seed=164, band=[20, 250]), dict(kind="tree", count=550, seed=165, band=[30, 900])]

# South row: the mountain road.
c = chunk("Terrain9", 0, 1600, "south", 70, 35, 2009)
c.road("puncak", MOUNTAIN, [(900, 0), (900, -260), (650, -550), (700, -900), (1000, -1300), (1600, -1300)],
       [25, 40, 50, 72, 88, 95])  # gentle through Bogor, where a street crosses
c.towns.append(dict(name="Bogor", centre=[700, -300], radius=180, buildings=112, seed=91))
c.scatter += [dict(kind="tree", count=1250, seed=94, band=[25, 1200])]
c.signs.append(dict(text="Bogor", road="puncak", s=150))

c = chunk("Terrain10", 1600, 3200, "south", 165, 70, 2110)
c.road("puncak", MOUNTAIN, [(1600, -1300), (1850, -1300), (2100, -1600), (2450, -1500), (2600, -1150),
                            (2900, -1000), (3200, -1000)],
       [95, 105, 125, 140, 132, 118, 110], radius=90)
c.scatter += [dict(kind="tree", count=1625, seed=104, band=[25, 1200])]
c.towns.append(dict(name="Puncak", centre=[2450, -1420], radius=110, buildings=45, seed=105))
c.signs.append(dict(text="Puncak", road="puncak", s=900))

c = chunk("Terrain11", 3200, 4800, "south", 110, 30, 2211)
c.road("barat", MOUNTAIN, [(3200, -1000), (3500, -1000), (3700, -900), (4000, -900)], [110, 106, 102, 100],
       flat_end=80)
c.road("bandung", CITY, [(4000, -900), (4000, -620)], [100, 100], flat_start=300, flat_end=300)
c.road("timur", MOUNTAIN, [(4000, -900), (4800, -900)], [100, 90], flat_start=80)
c.towns.append(dict(name="Bandung", centre=[4200, -700], radius=260, buildings=375, seed=111, storeys=6))
c.fields += [dict(centre=[4400, -1400], size=[500, 400], yaw=0, seed=112)]
c.scatter += [dict(kind="tree", count=875, seed=114, band=[25, 900])]

c = chunk("Terrain12", 4800, 6400, "south", 90, 40, 2312)
c.road("selatan", MOUNTAIN, [(4800, -900), (5200, -900), (5500, -1150), (5900, -1050), (6100, -700), (6400, -700)],
       [90, 86, 72, 60, 50, 45])
c.towns.append(dict(name="Tasikmalaya", centre=[5700, -1300], radius=180, buildings=112, seed=121))
c.fields += [dict(centre=[5300, -500], size=[450, 300], yaw=0, seed=122), dict(centre=[5900, -1600], size=[450, 300], yaw=0, seed=123)]
c.scatter += [dict(kind="tree", count=950, seed=124, band=[25, 900]), dict(kind="palm", count=120, seed=125, band=[20, 200])]
c.signs.append(dict(text="Tasikmalaya", road="selatan", s=600))

c = chunk("Terrain13", 6400, 8000, "south", 45, 20, 2413)
c.road("barat", MOUNTAIN, [(6400, -700), (6700, -700)], [45, 42], flat_end=60)
c.road("tengah", MOUNTAIN, [(6700, -700), (7000, -700)], [42, 40], flat_start=60, flat_end=60)
c.road("timur", MOUNTAIN, [(7000, -700), (7300, -700), (7500, -760), (7700, -700), (8000, -700)], [40, 41, 43, 44, 45],
       flat_start=80)
c.road("yogyakarta", CITY, [(6700, -700), (6700, -980)], [42, 42], flat_start=300, flat_end=300)
c.road("solo", CITY, [(7000, -700), (7000, -980)], [40, 40], flat_start=300, flat_end=300)
c.road("utara", LINK, [(7000, -700), (7000, 0)], [40, 22], flat_start=80)
c.towns.append(dict(name="Yogyakarta", centre=[6560, -900], radius=200, buildings=275, seed=131, storeys=4))
c.towns.append(dict(name="Solo", centre=[7200, -900], radius=200, buildings=275, seed=132, storeys=4))
c.fields += [dict(centre=[6650, -300], size=[400, 350], yaw=0, seed=133), dict(centre=[7500, -350], size=[600, 400], yaw=0, seed=134),
             dict(centre=[7600, -1400], size=[500, 400], yaw=0, seed=135)]
c.scatter += [dict(kind="palm", count=180, seed=136, band=[20, 250]), dict(kind="tree", count=650, seed=137, band=[30, 900])]

c = chunk("Terrain14", 8000, 10200, "south", 70, 35, 2514)
c.road("selatan", MOUNTAIN, [(8000, -700), (8300, -700), (8700, -1000), (9300, -1000), (9700, -1100), (10200, -1100)],
       [45, 48, 60, 68, 72, 75])
c.towns.append(dict(name="Madiun", centre=[8450, -1100], radius=180, buildings=112, seed=141))
c.fields += [dict(centre=[9000, -600], size=[600, 350], yaw=0, seed=142), dict(centre=[9400, -1500], size=[500, 350], yaw=0, seed=143)]
c.scatter += [dict(kind="tree", count=1050, seed=144, band=[25, 1000]), dict(kind="palm", count=120, seed=145, band=[20, 200])]
c.signs.append(dict(text="Madiun", road="selatan", s=250))

c = chunk("Terrain15", 10200, 12200, "south", 80, 30, 2615)
c.road("barat", MOUNTAIN, [(10200, -1100), (11000, -1100)], [75, 80], flat_end=80)
c.road("malang", CITY, [(11000, -1100), (11000, -1380)], [80, 80], flat_start=300, flat_end=300)
c.road("utara", LINK, [(11000, -1100), (11000, -850), (11200, -600), (11000, -300), (11000, 0)], [80, 76, 60, 42, 30],
       flat_start=80)
c.towns.append(dict(name="Malang", centre=[10800, -1300], radius=220, buildings=325, seed=151, storeys=5))
c.fields += [dict(centre=[11700, -800], size=[500, 400], yaw=0, seed=152)]
c.scatter += [dict(kind="tree", count=1050, seed=154, band=[25, 1000])]

# A four-way junction with traffic lights in every town (scripts/world_junctions.py).
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import world_junctions  # noqa: E402

world_junctions.declare(chunks, Road, STREET, water_z)

# How the chunks join: (chunk, road, end) pairs that meet at a seam.
link("Terrain2", "coast_e", "end", "Terrain3", "pantura", "start")
link("Terrain3", "pantura", "end", "Terrain4", "pantura", "start")
link("Terrain4", "pantura", "end", "Terrain5", "pantura_w", "start")
link("Terrain5", "pantura_e", "end", "Terrain6", "pantura", "start")
link("Terrain6", "pantura", "end", "Terrain7", "pantura_w", "start")
link("Terrain7", "pantura_e", "end", "Terrain8", "pantura", "start")
link("Terrain8", "pantura", "end", "Terrain16", "pantura", "start")
link("Terrain2", "selatan", "end", "Terrain9", "puncak", "start")
link("Terrain9", "puncak", "end", "Terrain10", "puncak", "start")
link("Terrain10", "puncak", "end", "Terrain11", "barat", "start")
link("Terrain11", "timur", "end", "Terrain12", "selatan", "start")
link("Terrain12", "selatan", "end", "Terrain13", "barat", "start")
link("Terrain13", "utara", "end", "Terrain5", "selatan", "end")
link("Terrain13", "timur", "end", "Terrain14", "selatan", "start")
link("Terrain14", "selatan", "end", "Terrain15", "barat", "start")
link("Terrain15", "utara", "end", "Terrain7", "selatan", "end")


SEAM_EASE = 150.0  # a road eases to the grade it shares with its neighbour over this (m)


def _inward_grade(road, end):
    """Rise per metre going into the road from that end, over its first 10 m."""
    d = 10.0
    if end == "start":
        return (road.at(d)[0][1] - road.at(0.0)[0][1]) / d
    return (road.at(road.length - d)[0][1] - road.at(road.length)[0][1]) / d


def _ease_grade(road, end, change):
    """Adds `change` to the road's inward grade at that end, easing out to nothing
    (height and grade) SEAM_EASE further in; the end's height stays."""
    ease = min(SEAM_EASE, road.length * 0.4)
    pts = []
    for p, s in zip(road.pts, road.s):
        d = s if end == "start" else road.length - s
        k = change * d * (1.0 - d / ease) ** 2 if d < ease else 0.0
        pts.append((p[0], p[1] + k, p[2]))
    road.pts = pts


def match_seam_grades():
    """Where a road crosses a seam both chunks' roads climb at one grade, so the road
    and the ground beside it have no kink there."""
    done = set()
    for name, c in chunks.items():
        for (rid, end), (other, orid, oend) in list(c.ends.items()):
            key = tuple(sorted([(name, rid, end), (other, orid, oend)]))
            if key in done:
                continue
            done.add(key)
            a, b = c.rd(rid), chunks[other].rd(orid)
            # Across the seam from a into b: a's grade outward equals minus its inward one.
            out_a, in_b = -_inward_grade(a, end), _inward_grade(b, oend)
            shared = 0.5 * (out_a + in_b)
            _ease_grade(a, end, -(shared - out_a))
            _ease_grade(b, oend, shared - in_b)


match_seam_grades()

# The eight cities: the marker sits on the city's own road, in the lane that
# leads out to the junction, 100 m before the road's dead end.
CITIES = [
    ("Jakarta", "Terrain2", "jakarta", "start"),
    ("Bandung", "Terrain11", "bandung", "end"),
    ("Semarang", "Terrain5", "semarang", "end"),
    ("Solo", "Terrain13", "solo", "end"),
    ("Yogyakarta", "Terrain13", "yogyakarta", "end"),
    ("Surabaya", "Terrain7", "surabaya", "end"),
    ("Malang", "Terrain15", "malang", "end"),
    ("Banyuwangi", "Terrain16", "banyuwangi", "end"),
]
CITY_BACK = 100.0


# ----------------------------------------------------------------------------
# Derived data.

def end_s(road, end):
    return 0.0 if end == "start" else road.length


def inward(end):
    """Travel direction along the road that leads away from this end."""
    return end == "start"


def exits_of(c):
    out = []
    for (rid, end), (nxt, nrid, nend) in sorted(c.ends.items()):
        road = c.rd(rid)
        # Leaving through this end: travel toward the end.
        fwd = end == "end"
        s = road.length - EXIT_BACK if fwd else EXIT_BACK
        p, t = road.at(s)
        if not fwd:
            t = (-t[0], -t[1])
        span = road.half + road.style["shoulder"]
        right = (t[1], -t[0])
        # The trigger covers the outgoing half of the road only, so a bus that has
        # just arrived through this end, keeping left, never touches it.
        off = span / 2
        centre = (p[0] - right[0] * off, p[1] + 2.5, p[2] - right[1] * off)
        nroad = chunks[nxt].rd(nrid)
        es = ENTRY_IN if nend == "start" else nroad.length - ENTRY_IN
        epos, eyaw = nroad.lane_point(es, inward(nend))
        out.append({
            "id": f"{rid}_{end}", "road": rid, "end": end, "nextScene": nxt,
            "trigger": {"position": vec(centre), "yaw": yaw_of(t), "size": [r2(span), 5.0, 8.0]},
            "entry": {"position": vec(epos), "yaw": eyaw, "road": nrid, "end": nend},
        })
    return out


def spaced(lo, hi, step):
    if hi - lo < step:
        return [(lo + hi) / 2]
    n = int((hi - lo) // step)
    start = lo + ((hi - lo) - n * step) / 2
    return [start + i * step for i in range(n + 1)]


def is_seam_end(c, rid, end):
    return (rid, end) in c.ends


def is_street(road):
    """Town side streets are dead ends off the through roads: no teleport or
    filming points, and not counted in a chunk's length of drive."""
    return road.style["kind"] == "street"


def teleports_of(c):
    out = []
    for road in c.roads:
        if is_street(road):
            continue
        lo = EXIT_BACK + 25 if is_seam_end(c, road.id, "start") else 30
        hi = road.length - (EXIT_BACK + 25 if is_seam_end(c, road.id, "end") else 30)
        if hi < lo:
            continue
        closed = route_life.closed_ranges(c).get(road.id, [])
        for s in spaced(lo, hi, TELEPORT_STEP):
            # Never onto the shut bridge, between its barriers.
            if any(a - 30 <= s <= b + 30 for a, b in closed):
                continue
            p, yaw = road.lane_point(s, True)
            out.append({"position": vec(p), "yaw": yaw, "road": road.id, "s": r2(s)})
    return out


def cinematics_of(c):
    out = []
    k = 0
    for road in c.roads:
        if is_street(road):
            continue
        for s in spaced(20, road.length - 20, CINEMATIC_STEP):
            p, t = road.at(s)
            side = 1 if k % 2 == 0 else -1
            k += 1
            off = road.half + road.style["shoulder"] + 9
            right = (t[1], -t[0])
            pos = (p[0] + right[0] * off * side, p[1] + 3.5, p[2] + right[1] * off * side)
            out.append({"position": vec(pos), "road": road.id, "s": r2(s)})
    return out


def sea_of(c):
    if not c.coastal:
        return []
    minx, minz, maxx, maxz = c.region
    out = []
    n = 4
    for i in range(n):
        x0 = minx + (maxx - minx) * i / n
        x1 = minx + (maxx - minx) * (i + 1) / n
        z0 = max(water_z(x0), water_z(x1)) + 10
        out.append({"tag": "Laut", "min": [r2(x0), -15.0, r2(z0)], "max": [r2(x1), 1.0, r2(maxz)]})
    return out


def signs_of(c, cities):
    out = []
    for s in c.signs:
        road = c.rd(s["road"])
        p, t = road.at(s["s"])
        off = road.half + road.style["shoulder"] + 3
        right = (t[1], -t[0])
        pos = (p[0] - right[0] * off, p[1], p[2] - right[1] * off)
        # Faces the traffic coming along the road.
        out.append({"text": s["text"], "position": vec(pos), "yaw": yaw_of((-t[0], -t[1]))})
    for name, cname, rid, end in cities:
        if cname != c.name:
            continue
        road = c.rd(rid)
        # Beside the city road, 40 m from the marker toward the junction, facing
        # the buses that arrive.
        s = (road.length - CITY_BACK - 40) if end == "end" else (CITY_BACK + 40)
        p, t = road.at(s)
        toward_city = (t[0], t[1]) if end == "end" else (-t[0], -t[1])
        right = (toward_city[1], -toward_city[0])
        off = road.half + road.style["shoulder"] + 3
        pos = (p[0] - right[0] * off, p[1], p[2] - right[1] * off)
        out.append({"text": name, "position": vec(pos), "yaw": yaw_of((-toward_city[0], -toward_city[1]))})
    return out


def edges_of(c):
    minx, minz, maxx, maxz = c.region
    row = [o for o in chunks.values() if o.coastal == c.coastal]
    west = next((o for o in row if abs(o.region[2] - minx) < 1e-6), None)
    east = next((o for o in row if abs(o.region[0] - maxx) < 1e-6), None)
    e = {
    }
    if west:
        e["west"] = r2((c.base + west.base) / 2)
    if east:
        e["east"] = r2((c.base + east.base) / 2)
    # The seam between the two rows is shared by all; the outer sides (the sea,
    # the far south) have no neighbour and need no fade.
    if c.coastal:
        e["south"] = SEAM_HEIGHT
    else:
        e["north"] = SEAM_HEIGHT
    return e


def chunk_json(c):
    minx, minz, maxx, maxz = c.region
    terrain = {"baseHeight": c.base, "hillAmplitude": c.amp, "hillScale": 420.0, "seed": c.seed,
               "edgeHeights": edges_of(c), "edgeFade": c.edge_fade, "gridSpacing": 16.0}
    if c.coastal:
        terrain["water"] = {"westZ": r2(water_z(minx)), "eastZ": r2(water_z(maxx)), "seaLevel": SEA_LEVEL}
    return {
        "format": 1,
        "name": c.name,
        "region": {"minX": minx, "minZ": minz, "maxX": maxx, "maxZ": maxz},
        "terrain": terrain,
        "roads": [r.json() for r in c.roads],
        "exits": exits_of(c),
        "teleport": teleports_of(c),
        "cinematic": cinematics_of(c),
        "sea": sea_of(c),
        "towns": c.towns,
        "riceFields": c.fields,
        "scatter": c.scatter,
        "signs": signs_of(c, CITIES),
        "stops": route_life.stops_of(c), "cargoPoints": route_life.cargo_of(c), "ferries": route_life.ferries_of(c) + route_life.harbours_of(c, water_z),
        "crossings": route_life.crossings_of(c),
        "intersections": world_junctions.entries(c), "trafficLanes": [], "ambient": [],
    }


def city_json():
    out = []
    for name, cname, rid, end in CITIES:
        road = chunks[cname].rd(rid)
        s = road.length - CITY_BACK if end == "end" else CITY_BACK
        # Facing away from the dead end, toward the junction.
        p, yaw = road.lane_point(s, forward=(end == "start"))
        out.append({"name": name, "chunk": cname, "road": rid, "marker": {"position": vec(p), "yaw": yaw}})
    return out


def check(c):
    total = sum(r.length for r in c.roads if not is_street(r))
    if not 1500 <= total <= 3000:
        sys.exit(f"{c.name}: {total:.0f} m of road, outside 1.5-3 km")
    minx, minz, maxx, maxz = c.region
    for r in c.roads:
        for p in r.pts:
            if not (minx - 1e-6 <= p[0] <= maxx + 1e-6 and minz - 1e-6 <= p[2] <= maxz + 1e-6):
                sys.exit(f"{c.name}/{r.id}: point {p} outside the region")
    return total


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "world")
    os.makedirs(os.path.join(root, "chunks"), exist_ok=True)
    names = sorted(chunks, key=lambda n: int(n[len("Terrain"):]))
    for n in names:
        total = check(chunks[n])
        with open(os.path.join(root, "chunks", n + ".json"), "w") as f:
            json.dump(chunk_json(chunks[n]), f, separators=(",", ":"))
            f.write("\n")
        print(f"{n}: {total:.0f} m of road")
    world = {"format": 1, "seaLevel": SEA_LEVEL,
             "chunks": ["chunks/" + n + ".json" for n in names],
             "cities": city_json()}
    with open(os.path.join(root, "world.json"), "w") as f:
        json.dump(world, f, indent=1)
        f.write("\n")


main()
