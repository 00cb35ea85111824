// File access relative to the data folder.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

extern char file_dataPath[256];
extern char file_tempPath[512];

void file_init();
void file_mountDataPath(const char* path);
pc::File* file_open(const char* name);
uint16_t file_read(pc::File* stream, void* destination, uint16_t count);
void file_fread(pc::File* stream, uint16_t count, pc::FarPtr destination);
int file_seek(pc::File* stream, int16_t offset, int origin);
void file_close(pc::File* stream);
// Whole-file reads; null (and nothing allocated) when the file does not open.
pc::NearPtr file_readAll(const char* name, uint16_t* size);
pc::FarPtr file_freadAll(const char* name, uint16_t* size);
pc::NearPtr file_readAllText(const char* name, uint16_t* size);
uint16_t file_getFileSize(const char* name);
int16_t file_exists(const char* name);

}  // namespace meridovante
