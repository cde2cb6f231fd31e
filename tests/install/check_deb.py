#!/usr/bin/env python3
"""Builds the Debian package with CPack into a temporary folder and checks its control data and
contents: what apt needs to pull in on a fresh machine, and the files a desktop needs."""

import argparse
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# Loaded by name at run time or linked; a fresh machine must get each of them from apt.
REQUIRED_DEPENDS = [
    "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6dbus6", "libqt6svg6",
    "qt6-qpa-plugins", "qt6-translations-l10n", "libical3", "fonts-noto-cjk",
    "fonts-material-design-icons-iconfont", "dbus",
]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build-dir", required=True, type=Path)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()

    for tool, package in (("dpkg-deb", "dpkg"), ("dpkg-shlibdeps", "dpkg-dev")):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing (Debian package {package}); scripts/install-deps.sh installs it")

    failures: list[str] = []
    with tempfile.TemporaryDirectory(prefix="kelmo-deb-") as temp:
        result = subprocess.run(
            ["cpack", "-G", "DEB", "--config", str(args.build_dir / "CPackConfig.cmake"), "-B", temp],
            capture_output=True, text=True)
        debs = list(Path(temp).glob("*.deb"))
        if result.returncode != 0 or len(debs) != 1:
            print(result.stdout + result.stderr)
            print("cpack did not produce one .deb")
            return 1
        deb = debs[0]
        print("package:", deb.name)

        def field(name: str) -> str:
            return subprocess.run(["dpkg-deb", "--field", str(deb), name],
                                  capture_output=True, text=True, check=True).stdout.strip()

        if field("Package") != "kelmo":
            failures.append(f"Package is {field('Package')!r}")
        if field("Version") != args.version:
            failures.append(f"Version is {field('Version')!r}, expected {args.version}")
        depends = field("Depends")
        print("Depends:", depends)
        names = {re.split(r"[\s(]", alternative.strip())[0]
                 for clause in depends.split(",") for alternative in clause.split("|")}
        for name in REQUIRED_DEPENDS:
            if name not in names:
                failures.append(f"Depends lacks {name}")

        listing = subprocess.run(["dpkg-deb", "--contents", str(deb)],
                                 capture_output=True, text=True, check=True).stdout
        paths = {line.split()[-1] for line in listing.splitlines() if line.strip()}
        for path in ("./usr/bin/kelmo",
                     f"./usr/share/applications/{args.app_id}.desktop",
                     f"./usr/share/metainfo/{args.app_id}.metainfo.xml",
                     f"./usr/share/dbus-1/services/{args.app_id}.service",
                     f"./usr/share/icons/hicolor/scalable/apps/{args.app_id}.svg"):
            if path not in paths:
                failures.append(f"the package does not contain {path}")
        outside = sorted(p for p in paths if not p.startswith("./usr/"))
        outside = [p for p in outside if p not in ("./", "./usr/")]
        if outside:
            failures.append(f"files outside /usr: {outside}")

        # The session bus runs what the service file names: the program the package installs.
        unpacked = Path(temp) / "unpacked"
        subprocess.run(["dpkg-deb", "-x", str(deb), str(unpacked)], check=True)
        service = unpacked / f"usr/share/dbus-1/services/{args.app_id}.service"
        if service.is_file():
            lines = service.read_text(encoding="utf-8").splitlines()
            if "Exec=/usr/bin/kelmo --gapplication-service" not in lines:
                failures.append(f"{service.name} does not start /usr/bin/kelmo: {lines}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
