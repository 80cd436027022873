#include "file/json/jsonwriter.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/objects/object_type_names.h"
#include "qvcleancore/safefilewriter.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/object_list.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/ascii_case.h"

namespace qv {
namespace {

using Json = nlohmann::json;

// One object of the song: its type's display name and its properties.
// Absent objects give no entry.
struct Entry {
  std::string name;
  PropertyMap properties;
};

// Whether the value is well-formed UTF-8: no stray continuation byte, no
// short sequence, no overlong form, no surrogate, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& value) {
  const std::size_t size = value.size();
  std::size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<unsigned char>(value[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead >= 0xC0 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
      length = 4;
      code = lead & 0x07u;
      minimum = 0x10000;
    } else {
      return false;
    }
    if (length > size - i) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(value[i + k]);
      if (next < 0x80 || next > 0xBF) {
        return false;
      }
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      return false;
    }
    i += length;
  }
  return true;
}

// Logs a warning for each value of the map that is not valid UTF-8 (each
// value at most once); changes nothing. The label gains the object's id
// when the map has one.
void ReportInvalidUtf8(const PropertyMap& properties, const std::string& label) {
  const auto id = properties.find("id");
  const std::string where = id != properties.end() ? fmt::format("{} id {}", label, id->second) : label;
  for (const auto& [name, value] : properties) {
    if (IsValidUtf8(value)) {
      continue;
    }
    std::string dump;
    const std::size_t shown = std::min<std::size_t>(value.size(), 32);
    for (std::size_t i = 0; i < shown; ++i) {
      dump += fmt::format("{:02x} ", static_cast<unsigned char>(value[i]));
    }
    QV_LOG_WARN("json: {}.{} is not valid UTF-8 ({} bytes): {}", where, name, value.size(), dump);
  }
}

std::optional<Entry> EntryOf(const IPersistable* object) {
  if (object == nullptr) {
    return std::nullopt;
  }
  return Entry{ObjectTypeDisplayName(object->GetObjectType()), object->GetProperties()};
}

// Every object of the song in the export's order: the note, extras,
// key-signature and globals lists in key order, the texts, staves and
// tracks in their own order, then the song itself.
std::vector<Entry> CollectEntries(const ISong& song) {
  std::vector<Entry> entries;
  const auto add = [&entries](const IPersistable* object) {
    if (std::optional<Entry> entry = EntryOf(object)) {
      entries.push_back(std::move(*entry));
    }
  };
  for (const ObjectList* list : {&song.GetNoteList(), &song.GetExtrasList(), &song.GetKeySigList(),
                                 &song.GetGlobalsList()}) {
    for (const auto& [key, object] : *list) {
      add(object.get());
    }
  }
  for (const auto& text : song.GetTextList()) {
    add(text.get());
  }
  for (const auto& stave : song.GetStaves()) {
    add(stave.get());
  }
  for (const auto& track : song.GetTracks()) {
    add(track.get());
  }
  add(&song);
  return entries;
}

bool IsSongEntry(const Entry& entry) { return AsciiLowerCase(entry.name) == "song"; }

Json ToJson(const PropertyMap& properties) {
  Json object = Json::object();
  for (const auto& [name, value] : properties) {
    object[name] = value;
  }
  return object;
}

}  // namespace

JsonWriter::JsonWriter(IQVContext* context, std::string title) : m_context(context), m_title(std::move(title)) {}

bool JsonWriter::SaveFile(ISong& song, const std::filesystem::path& path, Tick /*origin*/, std::int32_t /*revision*/,
                          bool /*wholeSong*/, const Filter* /*filter*/) {
  const std::string target = os::PathToNarrow(path);
  std::string text;
  try {
    const PropertyMap state = m_context != nullptr ? m_context->DumpState() : PropertyMap{};
    text = Transform(state, &song);
  } catch (const std::exception& e) {
    QV_LOG_ERROR("json: could not transform the song for '{}': {}", target, e.what());
    return false;
  }
  // An empty document means the export failed (it was logged); writing an
  // empty file over the target would lose the old one and claim success.
  if (text.empty()) {
    QV_LOG_ERROR("json: nothing to write for '{}'; the file is left as it was", target);
    return false;
  }
  SafeFileWriter writer(path);
  if (!writer.stream.is_open()) {
    QV_LOG_ERROR("json: could not open '{}' for writing", target);
    return false;
  }
  writer.stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (auto done = writer.Commit(); !done) {
    QV_LOG_ERROR("json: {} could not be written: {}", target, done.error());
    return false;
  }
  return true;
}

std::string JsonWriter::Transform(const PropertyMap& contextState, const ISong* song) {
  if (song == nullptr) {
    return {};
  }
  ReportInvalidUtf8(contextState, "context");
  const std::vector<Entry> entries = CollectEntries(*song);
  for (const Entry& entry : entries) {
    ReportInvalidUtf8(entry.properties, entry.name);
  }
  const auto songEntry = std::find_if(entries.begin(), entries.end(), IsSongEntry);
  if (songEntry == entries.end()) {
    return {};
  }
  try {
    Json music = Json::array();
    for (const Entry& entry : entries) {
      if (!IsSongEntry(entry)) {
        Json item = Json::object();
        item[entry.name] = ToJson(entry.properties);
        music.push_back(std::move(item));
      }
    }
    Json songObject = Json::object();
    songObject["music"] = std::move(music);
    songObject["properties"] = ToJson(songEntry->properties);
    Json data = Json::object();
    data[songEntry->name] = std::move(songObject);
    Json document = Json::object();
    document["context"] = ToJson(contextState);
    document["data"] = std::move(data);
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception& e) {
    QV_LOG_ERROR("json: could not serialise the song: {}", e.what());
    return {};
  }
}

}  // namespace qv
