#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks the tree the way a desktop session and
a software centre read it: the launcher entry, the theme icon and the AppStream metadata, each
through its own validator, and the links between them (Exec, Icon, launchable)."""

import argparse
import configparser
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

HAN = re.compile(r"[\u4e00-\u9fff]")
failures: list[str] = []


def check(condition: bool, message: str) -> bool:
    if not condition:
        failures.append(message)
    return condition


def run(*command: str) -> subprocess.CompletedProcess:
    return subprocess.run(command, capture_output=True, text=True)


def need_tool(name: str, package: str) -> str:
    path = shutil.which(name)
    if path is None:
        sys.exit(f"{name} is missing (Debian package {package}); scripts/install-deps.sh installs it")
    return path


def png_size(path: Path) -> tuple[int, int] | None:
    data = path.read_bytes()[:24]
    if len(data) < 24 or data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def check_desktop_entry(prefix: Path, app_id: str, wm_class: str) -> None:
    entry = prefix / "share/applications" / f"{app_id}.desktop"
    if not check(entry.is_file(), f"missing {entry.relative_to(prefix)}"):
        return
    result = run("desktop-file-validate", str(entry))
    output = (result.stdout + result.stderr).strip()
    check(result.returncode == 0 and not output,
          f"desktop-file-validate complains about {entry.name}:\n{output}")

    parser = configparser.RawConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(entry, encoding="utf-8")
    keys = parser["Desktop Entry"]
    expected = {
        "Type": "Application",
        "Name": "栖页",
        "Name[zh_CN]": "栖页",
        "Icon": app_id,
        "Exec": "kelmo",
        "Terminal": "false",
        "StartupWMClass": wm_class,
        "X-GNOME-SingleWindow": "true",
        "DBusActivatable": "true",
    }
    for key, value in expected.items():
        check(keys.get(key) == value, f"{entry.name}: {key}={keys.get(key)!r}, expected {value!r}")
    categories = keys.get("Categories", "").split(";")
    check("Office" in categories and "Calendar" in categories,
          f"{entry.name}: Categories={keys.get('Categories')!r} lacks Office and Calendar")
    for key in ("GenericName", "Comment", "Comment[zh_CN]", "Keywords", "Keywords[zh_CN]"):
        check(bool(HAN.search(keys.get(key, ""))), f"{entry.name}: {key} has no Chinese text")

    command = keys.get("Exec", "").split()[0] if keys.get("Exec") else ""
    check((prefix / "bin" / command).is_file(),
          f"{entry.name}: Exec names {command!r}, which is not installed in bin/")
    check(keys.get("TryExec") == command, f"{entry.name}: TryExec differs from Exec")


def check_bus_service(prefix: Path, app_id: str) -> None:
    """The launcher starts a DBusActivatable entry through the session bus, which looks for
    the service of the entry's name beside it and runs its Exec (an absolute path)."""
    service = prefix / "share/dbus-1/services" / f"{app_id}.service"
    if not check(service.is_file(), f"missing {service.relative_to(prefix)}"):
        return
    parser = configparser.RawConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(service, encoding="utf-8")
    if not check(parser.sections() == ["D-BUS Service"],
                 f"{service.name}: sections {parser.sections()}, expected [D-BUS Service]"):
        return
    keys = parser["D-BUS Service"]
    check(keys.get("Name") == app_id, f"{service.name}: Name={keys.get('Name')!r}")
    command = (keys.get("Exec") or "").split()
    check(command[1:] == ["--gapplication-service"],
          f"{service.name}: Exec={keys.get('Exec')!r} does not start the service")
    check(bool(command) and command[0] == str(prefix / "bin/kelmo"),
          f"{service.name}: Exec names {command[:1]}, not the installed {prefix / 'bin/kelmo'}")


def check_icons(prefix: Path, app_id: str) -> None:
    hicolor = prefix / "share/icons/hicolor"
    svg = hicolor / "scalable/apps" / f"{app_id}.svg"
    if check(svg.is_file(), f"missing {svg.relative_to(prefix)}"):
        try:
            root = ET.parse(svg).getroot()
        except ET.ParseError as error:
            check(False, f"{svg.name} is not well-formed XML: {error}")
        else:
            check(root.tag == "{http://www.w3.org/2000/svg}svg", f"{svg.name} is not an SVG document")
            check(bool(root.get("viewBox")), f"{svg.name} has no viewBox, so it cannot scale")
    # Bitmap renderings are optional; those that are installed must be what their folder says.
    for png in sorted(hicolor.glob("*/apps/*.png")):
        folder = png.parent.parent.name
        check(png.name == f"{app_id}.png", f"unexpected icon {png.relative_to(prefix)}")
        match = re.fullmatch(r"(\d+)x(\d+)", folder)
        size = png_size(png)
        check(match is not None and size == (int(match[1]), int(match[2])),
              f"{png.relative_to(prefix)} is {size}, not {folder}")


def check_metainfo(prefix: Path, app_id: str, version: str) -> None:
    metainfo = prefix / "share/metainfo" / f"{app_id}.metainfo.xml"
    if not check(metainfo.is_file(), f"missing {metainfo.relative_to(prefix)}"):
        return
    for command in (("validate", "--no-net", str(metainfo)),
                    ("validate-tree", "--no-net", str(prefix))):
        result = run("appstreamcli", *command)
        output = result.stdout + result.stderr
        serious = [line for line in output.splitlines() if re.match(r"\s*[EW]: ", line)]
        check(result.returncode == 0 and not serious,
              f"appstreamcli {command[0]} fails:\n{output.strip()}")

    root = ET.parse(metainfo).getroot()
    check(root.get("type") == "desktop-application", "metainfo: component is not a desktop-application")
    check(root.findtext("id") == app_id, f"metainfo: id {root.findtext('id')!r}")
    launchable = root.find("launchable[@type='desktop-id']")
    check(launchable is not None and launchable.text == f"{app_id}.desktop",
          "metainfo: the launchable does not name the installed desktop entry")
    check(root.findtext("provides/binary") == "kelmo", "metainfo: provides no binary kelmo")
    for tag in ("name", "summary", "description"):
        element = root.find(tag)
        text = "".join(element.itertext()) if element is not None else ""
        check(bool(HAN.search(text)), f"metainfo: {tag} is not in Chinese")
    check(root.find("content_rating[@type='oars-1.1']") is not None, "metainfo: no content rating")
    check(root.find(f"releases/release[@version='{version}']") is not None,
          f"metainfo: no release {version}")
    screenshots = root.findall("screenshots/screenshot")
    check(bool(screenshots), "metainfo: no screenshots")
    for shot in screenshots:
        check(bool(HAN.search(shot.findtext("caption") or "")), "metainfo: a screenshot has no caption")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build-dir", required=True, type=Path)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--wm-class", required=True)
    args = parser.parse_args()

    need_tool("desktop-file-validate", "desktop-file-utils")
    need_tool("appstreamcli", "appstream")

    with tempfile.TemporaryDirectory(prefix="kelmo-install-") as temp:
        prefix = Path(temp)
        result = run("cmake", "--install", str(args.build_dir), "--prefix", str(prefix))
        if result.returncode != 0:
            print(result.stdout + result.stderr)
            print("cmake --install failed")
            return 1

        binary = prefix / "bin/kelmo"
        if check(binary.is_file(), "bin/kelmo is not installed"):
            check(binary.stat().st_mode & 0o111 != 0, "bin/kelmo is not executable")
            check(binary.read_bytes()[:4] == b"\x7fELF", "bin/kelmo is not an ELF executable")
        check_desktop_entry(prefix, args.app_id, args.wm_class)
        check_bus_service(prefix, args.app_id)
        check_icons(prefix, args.app_id)
        check_metainfo(prefix, args.app_id, args.version)

        # An application installs programs and data, nothing a developer would link against.
        installed = sorted(p.relative_to(prefix) for p in prefix.rglob("*") if not p.is_dir())
        for path in installed:
            check(path.parts[0] in ("bin", "share"), f"unexpected installed file {path}")
        print("installed:", *installed, sep="\n  ")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
