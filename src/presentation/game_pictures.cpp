// The picture list and its search. Its save section and its clear (which
// may empty the picture image cache) live apart, beside the code they call,
// so that what only searches the list, such as the picture-name escape,
// links no picture loading, drawing or movie code.
#include "presentation/game_pictures.h"

#include <algorithm>

Game_Pictures gPictures;

Game_Pictures& Game_Pictures::operator=(const Game_Pictures& other) {
  if (this == &other) return *this;
  pictures.resize(other.pictures.size());
  for (size_t i = 0; i < other.pictures.size(); ++i) {
    if (pictures[i]) {
      *pictures[i] = *other.pictures[i];
    } else {
      pictures[i] = std::make_unique<Game_Picture>(*other.pictures[i]);
    }
  }
  count = other.count;
  bucketNumbers = other.bucketNumbers;
  cursor = other.cursor;
  numbers_ = other.numbers_;
  numbersCurrent_ = other.numbersCurrent_;
  sliceStarts_ = other.sliceStarts_;
  sliceShift_ = other.sliceShift_;
  return *this;
}

Game_Picture& Game_Pictures::InsertFresh(size_t i) {
  numbersCurrent_ = false;
  return **pictures.insert(pictures.begin() + static_cast<std::ptrdiff_t>(i), std::make_unique<Game_Picture>());
}

void Game_Pictures::Erase(size_t first, size_t last) {
  numbersCurrent_ = false;
  pictures.erase(pictures.begin() + static_cast<std::ptrdiff_t>(first),
                 pictures.begin() + static_cast<std::ptrdiff_t>(last));
}

void Game_Pictures::Reindex() {
  count = static_cast<int32_t>(pictures.size());
  numbers_.resize(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) numbers_[i] = pictures[i]->number;
  numbersCurrent_ = true;
  sliceStarts_.clear();
  if (!numbers_.empty()) {
    const size_t n = numbers_.size();
    const uint64_t span = static_cast<uint64_t>(int64_t{numbers_.back()} - numbers_.front());
    sliceShift_ = 0;
    while ((span >> sliceShift_) >= 2 * static_cast<uint64_t>(n)) ++sliceShift_;
    const size_t slices = static_cast<size_t>(span >> sliceShift_) + 1;
    sliceStarts_.resize(slices + 1);
    size_t i = 0;
    for (size_t s = 0; s < slices; ++s) {
      while (i < n && (static_cast<uint64_t>(int64_t{numbers_[i]} - numbers_.front()) >> sliceShift_) < s) ++i;
      sliceStarts_[s] = static_cast<int32_t>(i);
    }
    sliceStarts_[slices] = static_cast<int32_t>(n);
  }
  if (count <= 0) return;
  for (int64_t i = 1; i <= 31; ++i) {
    bucketNumbers[static_cast<size_t>(i - 1)] = pictures[static_cast<size_t>(int64_t{count} * i / 32)]->number;
  }
}

int32_t Game_Pictures::Find(int32_t number) const {
  // Unchanged since the last reindex: the sorted numbers answer alone (the
  // bucket walk would land on the same record).
  if (numbersCurrent_ && numbers_.size() == pictures.size()) {
    if (numbers_.empty() || number <= numbers_.front()) return 0;
    if (number > numbers_.back()) return static_cast<int32_t>(numbers_.size());
    // The answer lies in the number's slice or is the start of the next one.
    const size_t slice = static_cast<size_t>(static_cast<uint64_t>(int64_t{number} - numbers_.front()) >> sliceShift_);
    const int32_t* base = numbers_.data() + sliceStarts_[slice];
    size_t n = static_cast<size_t>(sliceStarts_[slice + 1] - sliceStarts_[slice]);
    if (n == 0) return sliceStarts_[slice];
    // Halving without branches: a look-up of a random number costs no
    // mispredicted jumps.
    while (n > 1) {
      size_t half = n / 2;
      base = base[half] < number ? base + half : base;
      n -= half;
    }
    return static_cast<int32_t>((base - numbers_.data()) + (*base < number ? 1 : 0));
  }
  int64_t index = 0;
  for (int64_t j = 0; j <= 30; ++j) {
    if (bucketNumbers[static_cast<size_t>(j)] >= number) break;
    index = int64_t{count} * (j + 1) / 32;
  }
  // count runs ahead of the records by at most one; never start past the end.
  index = std::min<int64_t>(index, static_cast<int64_t>(pictures.size()));
  // The records from there on are sorted: the first one numbered at least
  // `number` is found by halving rather than by walking the bucket.
  auto first = std::lower_bound(pictures.begin() + index, pictures.end(), number,
                                [](const std::unique_ptr<Game_Picture>& p, int32_t n) { return p->number < n; });
  return static_cast<int32_t>(first - pictures.begin());
}

Game_Picture* Game_Pictures::FindExact(int32_t number) {
  int32_t i = Find(number);
  if (static_cast<size_t>(i) < pictures.size() && pictures[static_cast<size_t>(i)]->number == number) {
    return pictures[static_cast<size_t>(i)].get();
  }
  return nullptr;
}

void FindPictureSlot(const int32_t* wantedNumber, int32_t* outIndex) { *outIndex = gPictures.Find(*wantedNumber); }

std::string GetPictureName(int32_t number) {
  int32_t i = gPictures.Find(number);
  if (static_cast<size_t>(i) >= gPictures.size() || gPictures[static_cast<size_t>(i)].number != number) {
    return "<<NotFound>>";
  }
  const Game_Picture& p = gPictures[static_cast<size_t>(i)];
  const std::string& text = p.isStringPicture != 0 ? p.textBlock.pendingText : p.fileName;
  return text.substr(0, text.find('\0'));
}
