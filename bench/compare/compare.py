"""NB3 against plain C++ loops doing the same work. bench/compare.sh checks
the tools and the build, then runs

    python3 -B compare.py --bin BUILD/bin --src bench/compare --scratch DIR [options]

The loops are written for each network (its sizes are constants) and built
here with g++ -O2, the project's flags without -march; the 10-16-1 loop also
with -march=native.

Every timed process runs pinned to one core. A round times each workload REPS
times on each side, the sides taking turns, and keeps the medians; the ratio
of a workload is the median of its rounds' ratios, shown with their range.
A loop times its own work. NB3 is timed from outside, by subtraction: the same
commands with the work and without it (0 epochs, or no load), so starting the
process and loading the files cancel out.

Standard output: the same-work checks, the table, one "RATIO name=value" line
per workload. Progress goes to standard error. Exit status 0 when it ran, 1
with a message when it could not.
"""
import argparse
import json
import math
import os
import random
import re
import statistics
import subprocess
import sys
import time

ROWS = 20000
REPS = 3           # runs of each side per workload and round
NB3_LOADS = 5      # "load Data" commands in one timed NB3 run
RMS_TOL = 1e-6     # NB3 replies the RMS error as a float with 8 decimals
QERR_TOL = 1e-9    # NB3 saves a map's weights with 15 digits

# The width sweep: inputs, hidden neurons, outputs. Power-of-two widths are
# there on purpose: a weight layout can alias in the cache at those only.
SWEEP = [(10, 16, 1), (10, 64, 1), (100, 16, 1), (100, 64, 10), (100, 255, 1),
         (100, 256, 1), (100, 256, 10), (100, 512, 1), (100, 1024, 1), (64, 512, 1)]
# Epochs so that each network does about the work of 20 online (100 batch)
# epochs of 10-16-1, at least one.
ONLINE_WORK, BATCH_WORK = 20 * 193, 100 * 193
RATE, MOMENTUM = 0.1, 0.5   # per pattern; in batch the step is RATE / ROWS of the summed gradient
MAP_SIDE, MAP_EPOCHS, MAP_RATE = 10, 10, 0.1


class Failure(Exception):
    """Something is missing or was refused; the message says what."""


def median(v):
    return statistics.median(v)


class Runner:
    def __init__(self, scratch, cpu):
        self.scratch, self.cpu = scratch, cpu

    def run(self, argv, stdin_text=""):
        t0 = time.perf_counter()
        p = subprocess.run(["taskset", "-c", str(self.cpu)] + [str(a) for a in argv], input=stdin_text.encode(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.scratch)
        return time.perf_counter() - t0, p

    def nb3(self, program, commands):
        """NB3 on the commands: (seconds, replies). An "Error" reply is a Failure."""
        dt, p = self.run([program], "".join(c + "\n" for c in commands))
        out = p.stdout.decode(errors="replace")
        replies = [r.strip() for r in out.split("NB3>>") if r.strip()]
        for command, reply in zip(commands, replies):
            if reply.startswith("Error"):
                raise Failure(f"{program} refused\n    {command}\n  with: {reply}")
        if p.returncode != 0 or len(replies) != len(commands):
            raise Failure(f"{program} ended with status {p.returncode} after {len(replies)} of {len(commands)} "
                          f"replies; stderr: {p.stderr.decode(errors='replace')[-300:]!r}")
        return dt, replies

    def loop(self, argv):
        """A reference loop: the fields of its RESULT line."""
        _, p = self.run(argv)
        lines = [ln for ln in p.stdout.decode().splitlines() if ln.startswith("RESULT ")]
        if p.returncode != 0 or not lines:
            raise Failure(f"{os.path.basename(str(argv[0]))} failed (status {p.returncode}): "
                          f"{p.stderr.decode(errors='replace')[-300:]}")
        return {k: float(v) for k, v in (f.split("=", 1) for f in lines[-1].split()[1:])}


# ---- data and starting networks

def write_data(path, inputs, outputs, seed):
    """ROWS rows: inputs uniform in [0, 1), targets smooth functions of them in (0, 1)."""
    rng = random.Random(seed)
    with open(path, "w") as f:
        for _ in range(ROWS):
            x = [rng.random() for _ in range(inputs)]
            t = []
            for k in range(outputs):
                s = sum((1 if (i + k) % 3 else -2) * v for i, v in enumerate(x[:16])) / 4
                t.append(0.5 + 0.4 * math.sin(s + x[k % inputs] * x[(k + 1) % inputs]))
            f.write(" ".join(f"{v:.6f}" for v in x + t) + "\n")


def rewrite_matrices(template, out, weight):
    """template with every matrix weight replaced by weight(from_layer, to_layer, row, column)."""
    lines, frm, to, per_entry, row = [], None, None, 0, 0
    for line in open(template).read().split("\n"):
        m = re.match(r"\[Layer(From|To) = (\d+)\]", line)
        if m:
            if m.group(1) == "From":
                frm = int(m.group(2))
            else:
                to = int(m.group(2))
        if line.startswith("[Matrix"):
            per_entry, row = len(line.strip("[] ").split()) - 1, 0
        elif line.startswith("[~Matrix"):
            per_entry = 0
        elif per_entry and not line.lstrip().startswith("/*"):
            body, sep, comment = line.partition("/*")
            words = body.split()
            if not words or len(words) % per_entry:
                raise Failure(f"{template}: unexpected matrix line {line.strip()[:60]!r}")
            for col in range(len(words) // per_entry):
                words[col * per_entry] = f"{weight(frm, to, row, col):.17f}"
            line = "  " + " ".join(words) + ("  " + sep + comment if sep else "")
            row += 1
        lines.append(line)
    with open(out, "w") as f:
        f.write("\n".join(lines))


def start_mlp(s, run, nb3, shape, seed):
    """NB3's file and the loop's list of the same starting weights, uniform in [-0.1, 0.1]."""
    i, h, o = shape
    name = f"{i}-{h}-{o}"
    run.nb3(nb3, [f"create MLP alias net inputs {i} layers 3 hidden {{{h}}} outputs {o} bias on",
                  f"save MLP alias net filename ({s}/template-{name}.wgt)"])
    rng = random.Random(seed)
    w1 = [rng.uniform(-0.1, 0.1) for _ in range(h * (i + 1))]
    w2 = [rng.uniform(-0.1, 0.1) for _ in range(o * (h + 1))]
    # The loop's values are the texts NB3 reads.
    w1 = [float(f"{v:.17f}") for v in w1]
    w2 = [float(f"{v:.17f}") for v in w2]

    def weight(frm, to, r, c):   # layers: 0 bias, 1 inputs, 2 hidden, 3 outputs
        if (frm, to) == (0, 2):
            return w1[c * (i + 1) + i]
        if (frm, to) == (1, 2):
            return w1[c * (i + 1) + r]
        if (frm, to) == (0, 3):
            return w2[c * (h + 1) + h]
        if (frm, to) == (2, 3):
            return w2[c * (h + 1) + r]
        raise Failure(f"unexpected connection {frm} -> {to} in NB3's MLP file")

    rewrite_matrices(f"{s}/template-{name}.wgt", f"{s}/mlp-{name}.wgt", weight)
    with open(f"{s}/mlp-{name}.txt", "w") as f:
        f.write("\n".join(f"{v:.17f}" for v in w1 + w2) + "\n")


def start_map(s, run, nb3, inputs, seed):
    run.nb3(nb3, [f"create Kohonen alias k inputs {inputs} dimensions 2 mapdim {{{MAP_SIDE}, {MAP_SIDE}}}",
                  f"save Kohonen alias k filename ({s}/template-map.wgt)"])
    rng = random.Random(seed)
    units = [[float(f"{rng.random():.17f}") for _ in range(inputs)] for _ in range(MAP_SIDE * MAP_SIDE)]
    rewrite_matrices(f"{s}/template-map.wgt", f"{s}/map.wgt", lambda frm, to, r, c: units[c][r])
    write_units(f"{s}/map.txt", units)


def write_units(path, units):
    with open(path, "w") as f:
        f.writelines(" ".join(repr(v) for v in u) + "\n" for u in units)


def read_map_units(path):
    """The units of a map NB3 saved, each a list of its input weights."""
    rows, inside = [], False
    for line in open(path):
        if line.startswith("[Matrix"):
            inside = True
        elif line.startswith("[~Matrix"):
            break
        elif inside and not line.lstrip().startswith("/*"):
            rows.append([float(t) for t in line.partition("/*")[0].split()])
    return [list(u) for u in zip(*rows)]


# ---- workloads

def mlp_workloads(s, shapes, native):
    ws = []
    for shape in shapes:
        i, h, o = shape
        name, weights = f"{i}-{h}-{o}", h * (i + 1) + o * (h + 1)
        data_txt, data_set = f"{s}/data-{i}-{o}.txt", f"{s}/data-{i}-{o}.dat"
        setup = [f"load MLP alias net filename ({s}/mlp-{name}.wgt)", f"load Data alias d filename ({data_set})",
                 "create BPTrainer alias bp network net"]
        for mode in ("online", "batch"):
            epochs = max(1, round((ONLINE_WORK if mode == "online" else BATCH_WORK) / weights))
            rate = f"{RATE if mode == 'online' else RATE / ROWS:.12f}".rstrip("0")  # one text for both sides
            tags = f"LearningRate {rate} Momentum {MOMENTUM}" + (" mode batch" if mode == "batch" else "")
            train = [f"train alias bp data d epochs 1 {tags}"]
            if epochs > 1:
                train.append(f"train alias bp data d epochs {epochs - 1} {tags}")
            ref = [f"{s}/mlp_ref-{name}", data_txt, f"{s}/mlp-{name}.txt", epochs, mode, rate, MOMENTUM]
            w = dict(name=f"{name} {mode}", kind="mlp", unit="patterns/s", epochs=epochs,
                     what=f"MLP {name}, {'per pattern' if mode == 'online' else 'full batch'}, {epochs} epochs",
                     ref=ref, ref_work=ROWS * epochs, nb_work=ROWS * epochs,
                     A=setup + train, B=setup + [f"train alias bp data d epochs 0 {tags}"])
            if native and shape == SWEEP[0]:
                w["native"] = [f"{s}/mlp_ref-{name}-native"] + ref[1:]
            ws.append(w)
    return ws


def map_workload(s):
    setup = [f"load Kohonen alias k filename ({s}/map.wgt)", f"load Data alias d filename ({s}/data-10-1.dat)",
             "create KohonenTrainer alias kt network k"]
    train = "train alias kt data d epochs {} LearningRate {} neighbourhood {{{}, {}}}"
    side = MAP_SIDE - 1
    return dict(name="map", kind="map", unit="patterns/s",
                what=f"{MAP_SIDE}x{MAP_SIDE} map, every unit moved, {MAP_EPOCHS} epochs",
                ref=[f"{s}/som_ref", f"{s}/data-10-1.txt", f"{s}/map.txt", MAP_EPOCHS, MAP_RATE],
                ref_work=ROWS * MAP_EPOCHS, nb_work=ROWS * MAP_EPOCHS,
                A=setup + [train.format(MAP_EPOCHS, MAP_RATE, side, side),
                           f"save Kohonen alias k filename ({s}/map-nb3.wgt)"],
                B=setup + [train.format(0, MAP_RATE, side, side),
                           f"save Kohonen alias k filename ({s}/map-nb3-start.wgt)"])


def load_workload(s):
    txt, dat = f"{s}/data-10-1.txt", f"{s}/data-10-1.dat"
    return dict(name="load", kind="load", unit="MB/s", what=f"{ROWS} rows of 11 numbers: text / data-set file",
                ref=[f"{s}/load_ref", txt], ref_work=os.path.getsize(txt) / 1e6,
                nb_work=os.path.getsize(dat) / 1e6 * NB3_LOADS,
                A=[f"load Data alias d{k} filename ({dat})" for k in range(NB3_LOADS)], B=[])


def time_nb3(run, program, w):
    a, replies = run.nb3(program, w["A"])
    b, _ = run.nb3(program, w["B"]) if w["B"] else (0.0, None)
    return a, b, replies


def measure(run, w, nb3, old):
    """One round of one workload: rates of each side, the loop's last result, NB3's last replies."""
    ref_s, nat_s, a_s, b_s, oa_s, ob_s = [], [], [], [], [], []
    res = replies = None
    for _ in range(REPS):
        res = run.loop(w["ref"])
        ref_s.append(res["seconds"])
        if "native" in w:
            nat_s.append(run.loop(w["native"])["seconds"])
        a, b, replies = time_nb3(run, nb3, w)
        a_s.append(a)
        b_s.append(b)
        if old and w["kind"] == "mlp":
            a, b, _ = time_nb3(run, old, w)
            oa_s.append(a)
            ob_s.append(b)

    def nb_rate(a, b):
        t = median(a) - median(b)
        if t <= 0:
            raise Failure(f"{w['name']}: NB3 with the work was not slower than without it; machine too noisy?")
        return w["nb_work"] / t

    rates = dict(ref=w["ref_work"] / median(ref_s), nb3=nb_rate(a_s, b_s))
    if nat_s:
        rates["native"] = w["ref_work"] / median(nat_s)
    if oa_s:
        rates["old"] = nb_rate(oa_s, ob_s)
    return rates, res, replies


def same_work(run, s, ws, last):
    """Print whether both sides did the same work; False when some did not."""
    print(f"{'Same work?':<52}{'loop':<26}NB3")
    ok_all = True
    for w in ws:
        res, replies = last[w["name"]]
        if w["kind"] == "mlp":
            rms = [float(r.split("Result:", 1)[1]) for r in replies if r.startswith("Result:")]
            ref = [math.sqrt(res["mse_first"]), math.sqrt(res["mse_last"])]
            nb = [rms[0], rms[-1]]
            ok = all(abs(a - b) <= RMS_TOL for a, b in zip(ref, nb))
            what = f"RMS epochs 1, {w['epochs']}"
        elif w["kind"] == "map":
            def qerr(units):  # of a map, by the loop with 0 epochs
                return run.loop([f"{s}/som_ref", f"{s}/data-10-1.txt", units, 0, 0])["qerr"]

            write_units(f"{s}/nb3-start.txt", read_map_units(f"{s}/map-nb3-start.wgt"))
            write_units(f"{s}/nb3-end.txt", read_map_units(f"{s}/map-nb3.wgt"))
            start, nb_start, nb_end = qerr(f"{s}/map.txt"), qerr(f"{s}/nb3-start.txt"), qerr(f"{s}/nb3-end.txt")
            ref, nb = [start, res["qerr"]], [nb_start, nb_end]
            ok = all(abs(a - b) <= QERR_TOL for a, b in zip(ref, nb))
            what = "quantisation error, start, end"
        else:
            continue
        ok_all &= ok
        print(f"  {w['name']:<18}{what:<32}{ref[0]:.8f}, {ref[1]:.8f}    {nb[0]:.8f}, {nb[1]:.8f}    "
              f"{'SAME' if ok else 'DIFFERENT'}")
    return ok_all


FIGURES = [("genetic", "ga_training_bench", "BM_GATrainMLP", "items_per_second", 1.0, "individuals/s"),
           ("nattle", "converters_bench", "BM_NattleConvert", "bytes_per_second", 1e-6, "MB/s")]


def bench_figures(run, bench_dir, rounds, only):
    """Genetic training and Nattle: absolute rates from NB3's own benchmarks, one run per round."""
    out = []
    for name, program, bench, field, scale, unit in FIGURES:
        if only and not re.search(only, name):
            continue
        path = os.path.join(bench_dir, program)
        if not os.access(path, os.X_OK):
            print(f"no {path}: {name} left out (Google Benchmark not installed?)", file=sys.stderr)
            continue
        values = []
        for _ in range(rounds):
            _, p = run.run([path, f"--benchmark_filter=^{bench}(/|$)", "--benchmark_format=json"])
            if p.returncode != 0:
                raise Failure(f"{program} failed: {p.stderr.decode(errors='replace')[-300:]}")
            result = [b for b in json.loads(p.stdout)["benchmarks"] if b["name"].startswith(bench)]
            values.append(result[0][field] * scale)
        out.append((name, f"{bench} ({program})", unit, values))
    return out


def build_loops(src, out):
    """Builds the loops into out, four at a time; False when the -march=native
    build failed (its column is then left out)."""
    jobs = [(f"mlp_ref-{i}-{h}-{o}", "mlp_ref.cpp", [f"-DNET_I={i}", f"-DNET_H={h}", f"-DNET_O={o}"])
            for i, h, o in SWEEP]
    jobs += [("som_ref", "som_ref.cpp", ["-DMAP_I=10", f"-DMAP_UNITS={MAP_SIDE * MAP_SIDE}"]),
             ("load_ref", "load_ref.cpp", [])]
    i, h, o = SWEEP[0]
    native = (f"mlp_ref-{i}-{h}-{o}-native", "mlp_ref.cpp",
              ["-march=native", f"-DNET_I={i}", f"-DNET_H={h}", f"-DNET_O={o}"])
    running = []
    for name, source, flags in jobs + [native]:
        argv = ["g++", "-O2", "-std=c++17", *flags, "-o", os.path.join(out, name), os.path.join(src, source)]
        running.append((name, subprocess.Popen(argv, stderr=subprocess.PIPE)))
        if len(running) >= 4 or name == native[0]:
            for n, p in running:
                err = p.communicate()[1].decode(errors="replace")
                if p.returncode != 0 and n != native[0]:
                    raise Failure(f"g++ could not build {n}: {err[-500:]}")
            running = []
    ok = os.path.exists(os.path.join(out, native[0]))
    if not ok:
        print("note: no -march=native build of the 10-16-1 loop; its column is left out", file=sys.stderr)
    return ok


def least_busy_core(allowed):
    def snapshot():
        cores = {}
        with open("/proc/stat") as f:
            for line in f:
                if line.startswith("cpu") and line[3].isdigit():
                    fields = line.split()
                    cores[int(fields[0][3:])] = [int(v) for v in fields[1:9]]
        return cores

    a = snapshot()
    time.sleep(2)
    b = snapshot()
    busy = {}
    for c in allowed:
        if c in a and c in b:
            d = [y - x for x, y in zip(a[c], b[c])]
            busy[c] = 1 - (d[3] + d[4]) / sum(d) if sum(d) else 1.0
    return min(busy, key=lambda c: (busy[c], c))


def fmt_rate(v, unit):
    return f"{v:,.0f}" if unit != "MB/s" else f"{v:.1f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", required=True)
    ap.add_argument("--src", required=True, help="the folder of the loops' sources")
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--cpu", type=int)
    ap.add_argument("--old", help="bin folder of another build, timed on the MLP workloads too")
    ap.add_argument("--only", help="regular expression: the workloads whose name it finds")
    ap.add_argument("--label")
    args = ap.parse_args()
    if args.rounds < 1:
        raise Failure("--rounds wants a whole number above 0")
    s, started = args.scratch, time.time()
    nb3 = os.path.join(args.bin, "NB3")
    old = os.path.join(args.old, "NB3") if args.old else None
    allowed = sorted(os.sched_getaffinity(0))
    if args.cpu is None:
        print("finding the least busy core (2 s) ...", file=sys.stderr)
        cpu = least_busy_core(allowed)
    elif args.cpu in allowed:
        cpu = args.cpu
    else:
        raise Failure(f"core {args.cpu} is not available; allowed: {','.join(map(str, allowed))}")
    run = Runner(s, cpu)

    print("making the data and the starting networks ...", file=sys.stderr)
    for i, o in sorted({(i, o) for i, _, o in SWEEP}):
        write_data(f"{s}/data-{i}-{o}.txt", i, o, seed=1000 * i + o)
        _, p = run.run([os.path.join(args.bin, "Orrin"), f"{s}/data-{i}-{o}.txt", f"{s}/data-{i}-{o}.dat", ROWS, i, o])
        if p.returncode != 0 or not os.path.exists(f"{s}/data-{i}-{o}.dat"):
            raise Failure(f"Orrin could not convert data-{i}-{o}.txt: {p.stdout.decode()[-300:]}")
    for k, shape in enumerate(SWEEP):
        start_mlp(s, run, nb3, shape, seed=42 + k)
    start_map(s, run, nb3, 10, seed=7)

    native = build_loops(args.src, s)
    ws = mlp_workloads(s, SWEEP, native) + [map_workload(s), load_workload(s)]
    if args.only:
        ws = [w for w in ws if re.search(args.only, w["name"])]
        if not ws and not any(re.search(args.only, f[0]) for f in FIGURES):
            raise Failure(f"no workload matches {args.only!r}")

    per_round = {w["name"]: [] for w in ws}
    last = {}
    for r in range(args.rounds):
        t0 = time.time()
        for w in ws:
            rates, res, replies = measure(run, w, nb3, old)
            per_round[w["name"]].append(rates)
            last[w["name"]] = (res, replies)
        print(f"round {r + 1}/{args.rounds} done ({time.time() - t0:.0f} s)", file=sys.stderr)
    figures = bench_figures(run, os.path.join(os.path.dirname(args.bin), "bench"), args.rounds, args.only)

    print(f"NB3 of {args.label or args.bin} against plain C++ loops (g++ -O2, no -march)"
          + (f" and NB3 of {args.old}" if old else ""))
    print(f"core {cpu}; {args.rounds} round(s), each the median of {REPS} runs per side; {ROWS} rows per data set")
    print()
    all_same = same_work(run, s, ws, last)
    print()
    extra = [("native", "NB3/native"), ("old", "NB3/old")]
    shown = [(k, h) for k, h in extra if any(k in rr for w in ws for rr in per_round[w["name"]])]
    head = f"{'workload':<18} {'loop':>10} {'NB3':>10}  {'unit':<10}  {'NB3/loop [min-max]':<20}" + \
        "".join(f"  {h + ' [min-max]':<20}" for _, h in shown)
    print(head)
    print("-" * len(head))
    ratios = {}
    for w in ws:
        rounds = per_round[w["name"]]

        def cell(key):
            rr = [x["nb3"] / x[key] for x in rounds if key in x]
            return (f"{median(rr):.2f} [{min(rr):.2f}-{max(rr):.2f}]", median(rr)) if rr else ("", None)

        text, ratios[w["name"]] = cell("ref")
        line = (f"{w['name']:<18} {fmt_rate(median(x['ref'] for x in rounds), w['unit']):>10} "
                f"{fmt_rate(median(x['nb3'] for x in rounds), w['unit']):>10}  {w['unit']:<10}  {text:<20}")
        for k, _ in shown:
            line += f"  {cell(k)[0]:<20}"
        print(line.rstrip())
    print("(rates: medians over the rounds; ratios: median of the rounds' ratios, above 1 = NB3 faster)")
    for name, what, unit, values in figures:
        print(f"{name:<18} {'':>10} {fmt_rate(median(values), unit):>10}  {unit:<10}  "
              f"[{fmt_rate(min(values), unit)}-{fmt_rate(max(values), unit)}]  {what}")
    print()
    for name, v in ratios.items():
        print(f"RATIO {name.replace(' ', '_')}={v:.2f}")
    print(f"done in {time.time() - started:.0f} s" + ("" if all_same else "; some work was DIFFERENT, see above"),
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as e:
        print(f"compare: {e}", file=sys.stderr)
        sys.exit(1)
    except KeyboardInterrupt:
        sys.exit(130)
