#!/usr/bin/env python3
"""Turns the benchmarks' JSON output (one file per benchmark executable, in
the folder given) into the one table bench/run prints: each row a figure, its
target or reference, and whether it meets it."""
import json
import os
import sys


def load(folder):
    runs = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(folder, name)) as f:
            try:
                data = json.load(f)
            except json.JSONDecodeError:
                continue
        for b in data.get("benchmarks", []):
            runs[b["name"]] = b
    return runs


UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

# The real-board floor of each module's largest chip before 0xFF image bytes
# were left unprogrammed (measured on commit 8a59e58 with today's benchmark):
# (register accesses, microseconds of waits the module asked for). Exact
# counts, the same on every machine. These are also the older chip figures
# (27C080 at 100 us pulses, 28F020 without program-verify), so only the
# 0xFF row's reference uses them.
FLOOR_BEFORE = {
    ("uveprom", "Read"): (6303837, 10020),
    ("uveprom", "Write"): (47124549, 115353380),
    ("uveprom", "WriteFirmware"): (47128101, 115353380),
    ("uveprom", "Compare"): (6303837, 10020),
    ("uveprom", "Blank"): (6303837, 10020),
    ("eraseprom", "Read"): (3151941, 10020),
    ("eraseprom", "Write"): (23562432, 57681700),
    ("eraseprom", "WriteFirmware"): (23564157, 57681700),
    ("eraseprom", "Compare"): (3151941, 10020),
    ("eraseprom", "Blank"): (3151941, 10020),
    ("jedecflash", "Read"): (6297618, 100000),
    ("jedecflash", "Write"): (83122278, 3770016),
    ("jedecflash", "WriteFirmware"): (83125449, 3770016),
    ("jedecflash", "Compare"): (6297618, 100000),
    ("jedecflash", "Blank"): (6297618, 100000),
    ("flashvpp", "Read"): (1575966, 100000),
    ("flashvpp", "Write"): (13154427, 2721440),
    ("flashvpp", "WriteFirmware"): (13155642, 2721440),
    ("flashvpp", "Compare"): (1575966, 100000),
    ("flashvpp", "Blank"): (1575966, 100000),
    ("mcuprog", "Read"): (197013, 377700),
    ("mcuprog", "Write"): (1471929, 68862800),
    ("mcuprog", "WriteFirmware"): (1472013, 68862800),
    ("mcuprog", "Compare"): (197013, 377700),
    ("mcuprog", "Blank"): (197013, 377700),
}
# The same floor after the 0xFF skip but before the chip lists moved to maker
# part numbers (measured on commit 5b5dfcf, 22 Dec 2026): the figures each
# floor row is compared with.
FLOOR_BEFORE_CHIP_LISTS = {
    ("uveprom", "Read"): (6303837, 10020),
    ("uveprom", "Write"): (46985847, 114890940),
    ("uveprom", "WriteFirmware"): (26429124, 56839540),
    ("uveprom", "Compare"): (6303837, 10020),
    ("uveprom", "Blank"): (6303837, 10020),
    ("eraseprom", "Read"): (3151941, 10020),
    ("eraseprom", "Write"): (23492358, 57448170),
    ("eraseprom", "WriteFirmware"): (13214559, 28424340),
    ("eraseprom", "Compare"): (3151941, 10020),
    ("eraseprom", "Blank"): (3151941, 10020),
    ("jedecflash", "Read"): (6297618, 100000),
    ("jedecflash", "Write"): (82823760, 3755155),
    ("jedecflash", "WriteFirmware"): (44060151, 1908184),
    ("jedecflash", "Compare"): (6297618, 100000),
    ("jedecflash", "Blank"): (6297618, 100000),
    ("flashvpp", "Read"): (1575966, 100000),
    ("flashvpp", "Write"): (13112862, 2710570),
    ("flashvpp", "WriteFirmware"): (7187226, 1391410),
    ("flashvpp", "Compare"): (1575966, 100000),
    ("flashvpp", "Blank"): (1575966, 100000),
    ("mcuprog", "Read"): (197013, 377700),
    ("mcuprog", "Write"): (1468239, 68630960),
    ("mcuprog", "WriteFirmware"): (823554, 34057500),
    ("mcuprog", "Compare"): (197013, 377700),
    ("mcuprog", "Blank"): (197013, 377700),
}
FLOOR_OPERATIONS = (("WriteFirmware", "write, firmware-like image"), ("Write", "write, random image"),
                    ("Read", "read"), ("Compare", "compare"), ("Blank", "blank check"))


def time_ms(b, key="real_time"):
    return b[key] * UNIT_NS[b.get("time_unit", "ns")] / 1e6


def fmt_ns(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} us"
    return f"{ns:.0f} ns"


def main(folder):
    runs = load(folder)
    rows = []  # (area, figure, target, ok or None)

    def get(name):
        b = runs.get(name)
        if b is None or b.get("error_occurred"):
            return None
        return b

    def missing(area, what):
        rows.append((area, f"{what}: not measured", "", None))

    # bdport through the real drivers into the virtual board.
    for bench, what in [("BM_ReadLoopEmptySocket", "read loop, empty socket"),
                        ("BM_MixedEmptySocket", "every kind of command, empty socket"),
                        ("BM_ReadLoop27C256", "read loop, 27C256 in the socket"),
                        ("BM_ReadLoop27C256VirtualClock", "read loop, 27C256, virtual clock")]:
        for index, driver in enumerate(["portlatch", "portlatchb"]):
            b = get(f"{bench}/{index}")
            if not b:
                missing("bdport", f"{what} ({driver})")
                continue
            rate = b["items_per_second"] / 1e6
            rows.append(("bdport", f"{what} ({driver}): {rate:.1f} M/s, {1e3 / rate:.0f} ns a command",
                         ">= 20 M/s (a real port: ~1 us a register access, 3-4 accesses a command)", rate >= 20))

    # delay accuracy.
    for realtime in (0, 1):
        for loaded in (0, 1):
            if realtime and not loaded:
                continue
            for us in (1, 10, 100, 1000):
                b = get(f"BM_DelayOvershoot/us:{us}/loaded:{loaded}/realtime:{realtime}/iterations:1")
                mode = ("other cores busy" if loaded else "idle") + (", real-time setting" if realtime else "")
                if not b:
                    missing("delay", f"{us} us, {mode}")
                    continue
                allowed = us + 10 * us + 1000  # the +1 tick a microsecond, 1% and 1 us
                rows.append(("delay", f"{us:>4} us, {mode}: overshoot median {fmt_ns(b['median_ns'])}, "
                             f"p99 {fmt_ns(b['p99_ns'])}",
                             f"p99 <= {fmt_ns(allowed)} (1 tick/us by design + 1% + 1 us)", b["p99_ns"] <= allowed))

    # The largest chip of each module against the hardware floor.
    for module in ("uveprom", "eraseprom", "jedecflash", "flashvpp", "mcuprog"):
        for op in ("Read", "Write"):
            b = get(f"BM_{op}/{module}/iterations:1")
            if not b:
                missing("chips", f"{op.lower()} {module}")
                continue
            rows.append(("chips", f"{op.lower()} {b.get('label', module)} ({b['bytes'] / 1024:.0f} KB): "
                         f"software {b['software_s']:.2f} s + waits {b['waits_s']:.2f} s on the virtual board; "
                         f"floor {b['floor_s']:.2f} s ({b['accesses'] / 1e6:.1f} M accesses); "
                         f"software adds {b['software_pct_of_floor']:.1f}% of the floor",
                         "software <= 10% of the floor", b["software_pct_of_floor"] <= 10))
    # The real-board estimate (1 us an access + the waits) against the one
    # before the chip lists changed. Reads must not move; writes changed with
    # the listed parts' figures (REPORT.md gives each row's reason).
    def floor_s(accesses, waits_us):
        return (accesses + waits_us) / 1e6

    for module in ("uveprom", "eraseprom", "jedecflash", "flashvpp", "mcuprog"):
        for op, what in FLOOR_OPERATIONS:
            b = get(f"BM_{op}/{module}/iterations:1")
            if not b:
                missing("floor", f"{what} {module}")
                continue
            accesses, waits_us = int(b["accesses"]), int(b["waits_us"])
            before_accesses, before_waits_us = FLOOR_BEFORE_CHIP_LISTS[(module, op)]
            estimate, before = floor_s(accesses, waits_us), floor_s(before_accesses, before_waits_us)
            ratio = 100 * estimate / before
            erased = f", {b['erased_pct']:.1f}% 0xFF" if op.startswith("Write") else ""
            figure = (f"{what} {b.get('label', module)} ({b['bytes'] / 1024:.0f} KB{erased}): "
                      f"{accesses / 1e6:.2f} M accesses + waits {waits_us / 1e6:.2f} s = {estimate:.2f} s; "
                      f"before the chip lists changed {before_accesses / 1e6:.2f} M + "
                      f"{before_waits_us / 1e6:.2f} s = {before:.2f} s; {ratio:.1f}% of that")
            if op.startswith("Write"):
                rows.append(("floor", figure, "reference: a write follows its chip figures", None))
            else:
                rows.append(("floor", figure, "within 1% of before the chip lists changed", abs(ratio - 100) <= 1))
        # 0xFF bytes left unprogrammed: the firmware-like image (about half
        # 0xFF) against the random one, both with today's chip figures.
        firmware, random = get(f"BM_WriteFirmware/{module}/iterations:1"), get(f"BM_Write/{module}/iterations:1")
        if not firmware or not random:
            missing("floor", f"0xFF skip {module}")
            continue
        fw, rnd = floor_s(firmware["accesses"], firmware["waits_us"]), floor_s(random["accesses"], random["waits_us"])
        unskipped = floor_s(*FLOOR_BEFORE[(module, "WriteFirmware")])
        rows.append(("floor", f"0xFF bytes not programmed, {firmware.get('label', module)}: firmware-like write "
                     f"{fw:.2f} s = {100 * fw / rnd:.1f}% of the random write ({rnd:.2f} s); before the skip "
                     f"(8a59e58, older chip figures) {unskipped:.2f} s", "<= 55% of the random write",
                     100 * fw / rnd <= 55))

    # Write's check before its first pulse (one read of the chip and the
    # compare): the host's Write with it against the host's Write without.
    for module in ("uveprom", "eraseprom", "jedecflash", "flashvpp", "mcuprog"):
        plain, checked = get(f"BM_HostWrite/{module}/iterations:1"), get(f"BM_CheckedWrite/{module}/iterations:1")
        if not plain or not checked:
            missing("check", f"write {module}")
            continue
        def estimate(r):
            return (r["accesses"] + r["waits_us"]) / 1e6
        added = estimate(checked) - estimate(plain)
        ratio = 100 * added / estimate(plain)
        rows.append(("check", f"write {checked.get('label', module)} ({checked['bytes'] / 1024:.0f} KB): the check adds "
                     f"{(checked['accesses'] - plain['accesses']) / 1e6:.2f} M accesses, {added:.2f} s on a real board "
                     f"(1 us an access) to {estimate(plain):.2f} s, {ratio:.1f}%; software "
                     f"{checked['software_s'] - plain['software_s']:.2f} s on the virtual board",
                     "reference: one Read of the chip", True))

    b = get("BM_Write27C256/iterations:3/real_time")
    if b:
        rows.append(("chips", f"write 27C256 with the real delay: {b['total_s']:.2f} s against waits of "
                     f"{b['waits_s']:.2f} s, overhead {b['overhead_pct']:.1f}%", "overhead < 5%",
                     b["overhead_pct"] < 5))
    else:
        missing("chips", "write 27C256 with the real delay")
    b = get("BM_WriteAm29F040B/iterations:2/real_time")
    if b:
        rows.append(("chips", f"write Am29F040B with the real delay: {b['total_s']:.2f} s, chip busy "
                     f"{b['chip_busy_s']:.2f} s, software {b['software_pct']:.1f}% of the total",
                     "software < 10% of the total", b["software_pct"] < 10))
    else:
        missing("chips", "write Am29F040B with the real delay")

    # Pulse widths the chip sees.
    for level, realtime, mode in ((0, 0, "idle"), (1, 0, "other cores busy"), (2, 0, "2 spinners a core"),
                                 (0, 1, "idle, real-time setting"), (1, 1, "other cores busy, real-time setting"),
                                 (2, 1, "2 spinners a core, real-time setting")):
        b = get(f"BM_PulseWidths27C256/load:{level}/realtime:{realtime}/iterations:1")
        if not b:
            missing("pulses", mode)
            continue
        note = "" if b.get("label") in ("normal", "real-time") else f" ({b.get('label')})"
        rows.append(("pulses", f"27C256 {b['asked_us']:.0f} us pulses, {mode}{note}: median +{b['median_excess_pct']:.1f}%,"
                     f" p99 +{b['p99_excess_pct']:.1f}%, longest +{b['max_excess_pct']:.0f}% ({b['pulses']:.0f} pulses)",
                     "p99 <= +10%", b["p99_excess_pct"] <= 10))

    # Editor painting, chip lists, start-up.
    small, large = get("BM_Paint1KB"), get("BM_Paint1MB")
    if small and large:
        rows.append(("editor", f"paint 1920x1200, 1 KB image: {time_ms(small):.2f} ms", "<= 5 ms", time_ms(small) <= 5))
        ratio = time_ms(large) / time_ms(small)
        rows.append(("editor", f"paint 1920x1200, 1 MB image: {time_ms(large):.2f} ms ({ratio:.2f}x the 1 KB image)",
                     "<= 5 ms and <= 1.5x", time_ms(large) <= 5 and ratio <= 1.5))
        screenful = get("BM_PaintScreenful8KB")
        if screenful:
            ratio = time_ms(large) / time_ms(screenful)
            rows.append(("editor", f"paint 1 MB image against a screenful (8 KB) image: {ratio:.2f}x "
                         f"({time_ms(screenful):.2f} ms)", "<= 1.5x (only the rows in view are drawn)", ratio <= 1.5))
    else:
        missing("editor", "painting")
    b = get("BM_Paint1MBEveryThirdMarked")
    if b:
        rows.append(("editor", f"paint 1 MB image, every third byte marked: {time_ms(b):.2f} ms", "<= 5 ms",
                     time_ms(b) <= 5))
    # The overview strip beside the editor.
    small, large = get("BM_OverviewPaint64KB"), get("BM_OverviewPaint1MB")
    if small and large:
        rows.append(("overview", f"paint the strip ({large['height']:.0f} rows) beside a 1920x1200 editor, 1 MB image: "
                     f"{time_ms(large):.3f} ms (64 KB image: {time_ms(small):.3f} ms)", "<= 0.5 ms", time_ms(large) <= 0.5))
    else:
        missing("overview", "painting the strip")
    for what, bench in (("the summary alone", "BM_OverviewSummaryByteEdit"),
                        ("SetByte with the strip watching", "BM_OverviewSetByte")):
        small, large = get(f"{bench}/65536"), get(f"{bench}/1048576")
        if small and large:
            ns_small, ns_large = time_ms(small) * 1e6, time_ms(large) * 1e6
            ratio = ns_large / ns_small
            rows.append(("overview", f"a byte edit, {what}: 64 KB {fmt_ns(ns_small)}, 1 MB {fmt_ns(ns_large)} "
                         f"({ratio:.2f}x)", "O(1): 1 MB within 1.5x of 64 KB", ratio <= 1.5))
        else:
            missing("overview", f"a byte edit, {what}")
    b = get("BM_LoadChipList10000")
    if b:
        rows.append(("chip list", f"load a chip list of 10,000 chips: {time_ms(b):.2f} ms", "< 20 ms", time_ms(b) < 20))
    else:
        missing("chip list", "10,000 chips")
    b = get("BM_StartupToFirstPaint/iterations:10")
    if b:
        rows.append(("program", f"start-up to the first painted window: {time_ms(b):.0f} ms", "<= 500 ms",
                     time_ms(b) <= 500))
    else:
        missing("program", "start-up to first paint")
    b = get("BM_Read512KBChip/iterations:5")
    if b:
        rows.append(("program", f"read a 512 KB chip into the editor (virtual clock): {time_ms(b):.0f} ms",
                     "<= 500 ms beyond the module's waits", time_ms(b) <= 500))

    # Digests against the well-known libraries.
    ours, zlib = get("BM_Crc32_Ours"), get("BM_Crc32_Zlib")
    if ours and zlib:
        mbs = ours["bytes_per_second"] / 1e6
        rows.append(("digests", f"CRC32 over 1 MB: ours {mbs:.0f} MB/s, zlib {zlib['bytes_per_second'] / 1e6:.0f} MB/s "
                     f"({ours['bytes_per_second'] / zlib['bytes_per_second']:.2f}x)", ">= 400 MB/s", mbs >= 400))
    else:
        missing("digests", "CRC32")
    ours, ssl = get("BM_Md5_Ours"), get("BM_Md5_OpenSsl")
    if ours and ssl:
        ratio = ours["bytes_per_second"] / ssl["bytes_per_second"]
        rows.append(("digests", f"MD5 over 1 MB: ours {ours['bytes_per_second'] / 1e6:.0f} MB/s, OpenSSL "
                     f"{ssl['bytes_per_second'] / 1e6:.0f} MB/s ({ratio:.2f}x)", ">= 0.7x OpenSSL", ratio >= 0.7))
    else:
        missing("digests", "MD5")

    # The image readers' heap: grows with the data, not with the address space.
    for name, what in (("BM_ReadIntelHexAtFlashAddress", "read Intel HEX"), ("BM_ReadSRecordAtFlashAddress", "read S-record"),
                       ("BM_LoadIntelHexFileAtFlashAddress", "load an Intel HEX file (its text included)")):
        b = get(name + "/iterations:3")
        if b:
            times = b["times_image"]
            limit = 3 if name.startswith("BM_Read") else 6
            rows.append(("formats", f"{what}, 1 MB image at 0x08000000 with the offset: peak heap "
                         f"{b['peak_heap_bytes'] / 2**20:.2f} MB, {times:.2f}x the image", f"<= {limit}x the image",
                         times <= limit))
        else:
            missing("formats", what)

    width = max(len(r[1]) for r in rows)
    twidth = max(len(r[2]) for r in rows)
    print(f"{'area':<10} {'figure':<{width}}  {'target / reference':<{twidth}}  result")
    print("-" * (10 + width + twidth + 14))
    misses = 0
    for area, figure, target, ok in rows:
        verdict = "meets" if ok else ("--" if ok is None else "MISSES")
        misses += ok is False
        print(f"{area:<10} {figure:<{width}}  {target:<{twidth}}  {verdict}")
    print(f"\n{len(rows)} rows, {misses} miss their target")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
