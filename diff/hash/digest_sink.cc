#include "diff/hash/digest_sink.h"

#include "diff/hash/hash_report.h"

bool DigestSink::Write(const char* data, std::size_t size) {
  if (!filter_) filter_.emplace(kinds_, resources_.lanes(), resources_.download_slots());
  filter_->write(data, static_cast<std::streamsize>(size));
  if (!filter_->good()) return false;
  left_ -= static_cast<std::int64_t>(size);
  if (left_ <= 0) Finish();
  return true;
}

std::optional<std::wstring> DigestSink::Text() {
  if (!finished_) Finish();  // a file of no bytes gets no write
  return text_;
}

// A digest that failed (a buffer that could not be had) leaves the stream failed: no text.
void DigestSink::Finish() {
  if (!filter_) filter_.emplace(kinds_, resources_.lanes(), resources_.download_slots());
  if (filter_->flush()) text_ = HashText(*filter_, kinds_);
  filter_.reset();
  finished_ = true;
}
