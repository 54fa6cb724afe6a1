"""`orbitrax --analyze` as scripts use it: its JSON checked against the published schema (and every key of the
schema described in the README), standard input through a real pipe, and the exit status of each outcome."""
import json
import pathlib
import subprocess

import jsonschema
import pytest

from orbitrax_process import BIN, ROOT

SCHEMA = json.loads((ROOT / "orbitrax" / "analysis" / "AnalyzeReport.schema.json").read_text())


def analyze(*args, stdin=None):
    return subprocess.run([BIN, "--analyze", *args], capture_output=True, timeout=120, stdin=stdin)


def report(*args, stdin=None):
    r = analyze(*args, "--json", stdin=stdin)
    assert r.returncode == 0, r.stderr
    data = json.loads(r.stdout)
    jsonschema.validate(data, SCHEMA)
    return data


@pytest.fixture(scope="module")
def two_programmes(tmp_path_factory):
    path = tmp_path_factory.mktemp("analyze") / "two.ts"
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                    "-f", "lavfi", "-i", "sine=frequency=1000", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                    "-map", "0:v", "-map", "1:a", "-map", "2:v", "-t", "3", "-c:v:0", "mpeg2video", "-c:a", "aac",
                    "-c:v:1", "libx264", "-preset", "ultrafast", "-muxrate", "2000k",
                    "-program", "title=A:st=0:st=1", "-program", "title=B:st=2", "-f", "mpegts", str(path)],
                   check=True)
    return path


def schema_keys(node, keys):
    if isinstance(node, dict):
        for name, value in node.get("properties", {}).items():
            keys.add(name)
            schema_keys(value, keys)
        for key in ("items", "definitions"):
            if key in node:
                schema_keys(node[key], keys)
        for value in node.get("definitions", {}).values():
            schema_keys(value, keys)
    return keys


def test_every_schema_key_is_described_in_the_readme():
    readme = (ROOT / "README.md").read_text()
    missing = sorted(k for k in schema_keys(SCHEMA, set()) if f"`{k}`" not in readme)
    assert not missing, f"keys without a description in README.md: {missing}"


def test_json_of_an_ffmpeg_stream_follows_the_schema(two_programmes):
    for extra in ([], ["--full"], ["--standard", "DVB", "--full"], ["--standard", "ATSC"]):
        data = report(str(two_programmes), *extra)
        ts = data["transport_stream"]
        assert ts["packet_size"] == 188 and ts["sampled"] is False
        assert abs(ts["rate_bps"] - 2e6) < 2e6 * 0.01
        programs = data["programs"]
        assert [p["program_number"] for p in programs] == [1, 2]
        assert [s["codec"] for s in programs[0]["streams"]] == ["mpeg2video", "aac"]
        assert [s["codec"] for s in programs[1]["streams"]] == ["h264"]
        if "--full" in extra:
            pids = {p["pid"]: p for p in data["pids"]}
            assert all(p["continuity_errors"] == 0 for p in pids.values())
            pcr = pids[programs[0]["pcr_pid"]]
            assert pcr["pcr_accuracy_max_ns"] < 500 and pcr["pcr_interval_max_ms"] < 40
    dvb = report(str(two_programmes), "--standard", "DVB")
    probe = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_programs", "-of", "json", str(two_programmes)],
                                      capture_output=True, check=True).stdout)
    expected = [(p["tags"]["service_name"], p["tags"]["service_provider"]) for p in probe["programs"]]
    assert [(p["service_name"], p["provider_name"]) for p in dvb["programs"]] == expected == [("A", "FFmpeg"),
                                                                                              ("B", "FFmpeg")]


# One copy fits the head that the first analysis keeps of standard input (16 MiB); 40 copies (about 30 MB) go
# past it, so the rest is counted and checked as it goes by.
@pytest.mark.parametrize("copies", [1, 40])
def test_standard_input_through_a_pipe(two_programmes, tmp_path, copies):
    path = two_programmes
    if copies > 1:
        path = tmp_path / "joined.ts"
        path.write_bytes(two_programmes.read_bytes() * copies)
    from_file = report(str(path), "--full")
    with open(path, "rb") as f:
        piped = subprocess.Popen(["cat"], stdin=f, stdout=subprocess.PIPE)
        from_pipe = report("-", "--full", stdin=piped.stdout)
        piped.wait()
    assert from_pipe["file"] == {"path": "-", "size_bytes": from_file["file"]["size_bytes"]}
    assert from_file["file"]["size_bytes"] == path.stat().st_size
    for key in ("transport_stream", "programs", "tables", "full", "pids"):
        assert from_pipe[key] == from_file[key], key


def test_outcomes_and_their_exit_status(tmp_path):
    noise = tmp_path / "noise.bin"
    noise.write_bytes(bytes((i * 7 + 3) & 0xFF for i in range(30000)))
    data = report(str(noise), "--full")
    assert data["transport_stream"]["format"] == "NON TS"
    assert data["transport_stream"]["packet_size"] is None and data["full"] is None
    missing = analyze(str(tmp_path / "absent.ts"))
    assert missing.returncode == 1
    assert missing.stderr.decode().splitlines()[1] == "No such file or directory"
    assert analyze(str(tmp_path), "--frobnicate").returncode == 2
    empty = report("-", stdin=subprocess.DEVNULL)
    assert empty["transport_stream"]["format"] == "NON TS" and empty["file"]["size_bytes"] == 0
