// ui/WxAssertFilter.h — lets command ids above 32767 through the toolkit's portability check.
#pragma once

// The toolkit asserts on menu ids of 32767 and above because another platform keeps
// ids in 16 bits; on GTK they are plain ints, and the program's command numbers (many
// above 0x8000) are used as they are. Every other assertion still reaches the default
// handler.
void InstallWxAssertFilter();
