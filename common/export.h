// Marks a symbol of the extern "C" layer as a candidate for export. Each
// library's version script decides which of these names it really exports;
// everything else is compiled with hidden visibility.
#ifndef ORMID_COMMON_EXPORT_H
#define ORMID_COMMON_EXPORT_H

#define ORMID_EXPORT __attribute__((visibility("default")))

#endif
