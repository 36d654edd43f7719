// Narrow string literals must be GBK (code page 936). The build compiles
// them with -fexec-charset=GB18030, which encodes every character of code
// page 936 as GBK does (MSVC: /execution-charset:.936). Include this in every
// file that has Chinese literals, so a build that lost the flag stops here.
#pragma once

static_assert(sizeof("启") == 3, "narrow literals must be compiled as GBK");
