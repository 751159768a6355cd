#!/usr/bin/python3
"""Runs Linux programs for tests that run under Wine.

A Windows test cannot start taobao-sim, the SMTP server or Python with pipes to them: Wine
starts a Linux program detached from the handles it was given. This server on loopback starts
them instead (tests/support/HostProcess talks to it when FAHUO_HOST_RUNNER names its port).

One connection runs one program. The client sends one line of JSON:
  {"program": PATH, "arguments": [...], "merged": false}
and gets frames back: "o N\\n" + N bytes of standard output, "e N\\n" + N bytes of standard
error, "x CODE\\n" when the program ended (then the connection closes). The client may send
"t\\n" (terminate) or "k\\n" (kill); closing the connection kills the program.

Paths: a program whose name is one of the Linux build's programs (--bin) runs from there; an
argument that is a Windows path on a drive of the Wine prefix (C:/..., Z:\\...) is given as the
Linux path it stands for.
  host-runner.py --port-file FILE --bin DIR --prefix WINEPREFIX
"""
import argparse
import asyncio
import json
import os
import re
import signal

RUNNING = set()
DRIVE_PATH = re.compile(r"^([A-Za-z]):[\\/](.*)$", re.S)


def linux_path(text, prefix):
    m = DRIVE_PATH.match(text)
    if not m:
        return text
    drive = os.path.join(prefix, "dosdevices", m.group(1).lower() + ":")
    try:
        root = os.path.realpath(drive)
    except OSError:
        return text
    return os.path.join(root, m.group(2).replace("\\", "/"))


async def serve(reader, writer, args):
    process = None
    try:
        request = json.loads(await reader.readline())
        program = linux_path(request["program"], args.prefix).replace("\\", "/")
        name = os.path.basename(program)
        if name.endswith(".exe"):
            name = name[:-4]
        if os.path.isfile(os.path.join(args.bin, name)):
            program = os.path.join(args.bin, name)
        arguments = [linux_path(a, args.prefix) for a in request.get("arguments", [])]
        merged = request.get("merged", False)
        try:
            process = await asyncio.create_subprocess_exec(
                program, *arguments, stdin=asyncio.subprocess.DEVNULL,
                stdout=asyncio.subprocess.PIPE,
                stderr=asyncio.subprocess.STDOUT if merged else asyncio.subprocess.PIPE,
                start_new_session=True)
            RUNNING.add(process)
        except OSError as e:
            text = str(e).encode()
            writer.write(b"e %d\n" % len(text) + text + b"x -1\n")
            await writer.drain()
            return

        async def pump(stream, tag):
            while True:
                chunk = await stream.read(65536)
                if not chunk:
                    return
                writer.write(tag + b" %d\n" % len(chunk) + chunk)
                await writer.drain()

        async def commands():
            while True:
                line = await reader.readline()
                if not line:
                    break
                if line.strip() == b"t" and process.returncode is None:
                    process.terminate()
                elif line.strip() == b"k" and process.returncode is None:
                    process.kill()
            # The test went away: its program goes with it.
            if process.returncode is None:
                process.kill()

        listener = asyncio.ensure_future(commands())
        pumps = [pump(process.stdout, b"o")]
        if not merged:
            pumps.append(pump(process.stderr, b"e"))
        await asyncio.gather(*pumps)
        code = await process.wait()
        writer.write(b"x %d\n" % code)
        await writer.drain()
        listener.cancel()
    except (ConnectionError, asyncio.IncompleteReadError, json.JSONDecodeError):
        pass
    finally:
        if process is not None:
            if process.returncode is None:
                process.kill()
                await process.wait()
            RUNNING.discard(process)
        writer.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--prefix", required=True)
    args = parser.parse_args()
    server = await asyncio.start_server(lambda r, w: serve(r, w, args), "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.replace(args.port_file + ".tmp", args.port_file)
    loop = asyncio.get_running_loop()
    stop = loop.create_future()
    loop.add_signal_handler(signal.SIGTERM, stop.set_result, None)
    async with server:
        await stop
    for process in list(RUNNING):
        if process.returncode is None:
            process.kill()


if __name__ == "__main__":
    asyncio.run(main())
