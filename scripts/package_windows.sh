#!/usr/bin/env bash
# Makes the portable Windows package, build/Corvane-VERSION-windows-x64.zip:
# one folder with corvane.exe and corvane-report.exe (static, stripped: no
# DLL beside them), the help document, the samples and a short
# 「はじめにお読みください.txt」 in Windows-31J with CR LF, as Notepad on a
# Japanese Windows reads it. No installer: the folder is unpacked and run.
# Builds what is missing first: the Qt for Windows (scripts/build_qt_windows.sh,
# once per machine) and the windows preset's two programs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${CORVANE_JOBS:-$(nproc)}"

scripts/build_qt_windows.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target corvane corvane-report

version="$(sed -n 's/^project(Corvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
name="Corvane-$version-windows-x64"
stage="$(mktemp -d "${TMPDIR:-/tmp}/corvane-package-XXXXXX")"
trap 'rm -rf "$stage"' EXIT
folder="$stage/$name"
mkdir -p "$folder/samples"

for program in build/windows/window/corvane.exe build/windows/cli/corvane-report.exe; do
  x86_64-w64-mingw32-strip -o "$folder/$(basename "$program")" "$program"
done
cp "window/help/Corvaneの解説.txt" "$folder/"
cp samples/*.csv "$folder/samples/"

sed 's/$/\r/' <<EOF | iconv -f UTF-8 -t CP932 >"$folder/はじめにお読みください.txt"
Corvane $version（Windows 64 ビット版）

インストールは要りません。このフォルダーを好きな場所に置き、corvane.exe を
ダブルクリックすると始まります。ほかのファイルやライブラリーは要りません。

  corvane.exe          OD 表を読み込んで集計するウィンドウのプログラム
  corvane-report.exe   同じ集計をコマンドプロンプトから行うプログラム
                       （使い方は corvane-report.exe --help）
  Corvaneの解説.txt    使い方の解説（ウィンドウの［解説］でも開きます）
  samples              試しに読み込めるサンプルファイル

最近使ったファイルなどの設定は %APPDATA%\\Corvane\\Corvane.ini に残ります。
使わなくなったときは、このフォルダーとその設定ファイルを削除してください。
EOF

# Names in UTF-8, marked so in the archive (Explorer and 7-Zip read the mark).
python3 - "$stage" "$name" "build/$name.zip" <<'EOF'
import os, sys, zipfile
stage, name, target = sys.argv[1:]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
    for folder, _, files in sorted(os.walk(os.path.join(stage, name))):
        for file in sorted(files):
            path = os.path.join(folder, file)
            archive.write(path, os.path.relpath(path, stage).replace(os.sep, "/"))
EOF
echo "build/$name.zip"
