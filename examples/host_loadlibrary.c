/*
 * A Windows host that links nothing of zanMediaInfo: it loads
 * zanMediaInfo.dll by full path with LoadLibraryW and finds the exports
 * with GetProcAddress, by name and by ordinal (1 zan_GetMediaInfo,
 * 2 zan_GetMediaInfo2, 3 zan_CheckMediaType, 4 zan_DescribeJson).
 *
 *   zan_example_host_loadlibrary FULL_PATH_OF_zanMediaInfo.dll FILE
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "zanMediaInfo.h"

/* GetProcAddress gives a FARPROC; the header's typedefs give the real types. */
static void* export_by_name(HMODULE library, const char* name) {
    FARPROC f = GetProcAddress(library, name);
    void* p;
    memcpy(&p, &f, sizeof(p));
    return p;
}

static void* export_by_ordinal(HMODULE library, WORD ordinal) {
    FARPROC f = GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
    void* p;
    memcpy(&p, &f, sizeof(p));
    return p;
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: zan_example_host_loadlibrary FULL_PATH_OF_zanMediaInfo.dll FILE\n");
        return 2;
    }
    /* A full path, never a bare name: the search path could hold another
     * file of that name. */
    HMODULE library = LoadLibraryExW(argv[1], NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == NULL) {
        fprintf(stderr, "cannot load the library (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    static const char* const names[] = {"zan_GetMediaInfo", "zan_GetMediaInfo2", "zan_CheckMediaType",
                                        "zan_DescribeJson"};
    for (WORD ordinal = 1; ordinal <= 4; ++ordinal) {
        void* byName = export_by_name(library, names[ordinal - 1]);
        if (byName == NULL || byName != export_by_ordinal(library, ordinal)) {
            fprintf(stderr, "%s is not export %u\n", names[ordinal - 1], (unsigned)ordinal);
            FreeLibrary(library);
            return 1;
        }
        printf("ordinal %u: %s\n", (unsigned)ordinal, names[ordinal - 1]);
    }

    zan_CheckMediaType_fn check = (zan_CheckMediaType_fn)export_by_ordinal(library, 3);
    zan_GetMediaInfo_fn getInfo = (zan_GetMediaInfo_fn)export_by_name(library, "zan_GetMediaInfo");
    printf("type check: %d\n", check(argv[2]));
    IMediaInfo* info = NULL;
    const int code = getInfo(argv[2], &info);
    printf("media type: %d\n", code);
    if (info != NULL) {
        uint32_t ms = 0, count = 0;
        info->lpVtbl->GetDuration(info, &ms);
        info->lpVtbl->GetStreamCount(info, &count);
        printf("duration: %u ms\nstreams: %u\n", (unsigned)ms, (unsigned)count);
        info->lpVtbl->Release(info); /* before the library goes */
    }
    /* The whole description as JSON: ask for the size, then write it. */
    zan_DescribeJson_fn describe = (zan_DescribeJson_fn)export_by_ordinal(library, 4);
    uint32_t length = 0;
    describe(argv[2], NULL, 0, &length);
    char* json = (char*)malloc((size_t)length + 1);
    if (json != NULL && describe(argv[2], json, length + 1, &length) == code) printf("json: %s\n", json);
    free(json);
    FreeLibrary(library);
    return info != NULL ? 0 : 1;
}
