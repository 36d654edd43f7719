// Narrow string literals must be GBK (code page 936): the build compiles with
// -fexec-charset=GBK (MSVC: /execution-charset:.936). Include this in every
// file that has Chinese literals, so a build that lost the flag stops here.
#pragma once

static_assert(sizeof("启") == 3, "narrow literals must be compiled as GBK");
