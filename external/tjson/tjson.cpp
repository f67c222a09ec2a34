// The tjson value and its arena storage, the lenient conversions, the strict parser and the writer.
#include "tjson/tjson.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <ostream>
#include <tuple>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tjson {

// ---------------------------------------------------------------------------------------------
// Node arena

struct NodeArena::Block {
    Block *m_pNext;
    size_t m_nSize; // bytes of storage after the header
    size_t m_nMapped; // bytes of the block's own mapping, 0 for heap storage
    char *Data() { return reinterpret_cast<char *>(this) + kHeader; }
    static constexpr size_t kHeader = 24;
};
static_assert(sizeof(NodeArena::Block) <= NodeArena::Block::kHeader, "block header");

namespace {
// Blocks of at least this size get a mapping of their own, aligned to and sized in huge pages
// where the system has them: a large document's tree is written once, front to back, and
// touching it page by page costs more page faults than the parse itself on a busy machine.
constexpr size_t k_nMappedBlockMin = 1024 * 1024;
constexpr size_t k_nHugePage = 2 * 1024 * 1024;

// A mapping of at least nBytes aligned to a huge page, or null when the system refuses one (the
// caller falls back to the heap). *pMapped receives the mapping's size.
void *MapHugeAligned(size_t nBytes, size_t *pMapped)
{
    const size_t nSize = (nBytes + k_nHugePage - 1) & ~(k_nHugePage - 1);
    if (nSize < nBytes || nSize > SIZE_MAX - k_nHugePage)
        return nullptr;
    void *p = mmap(nullptr, nSize + k_nHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Cut the unaligned head and the tail beyond the aligned range.
    char *c = static_cast<char *>(p);
    char *pAligned = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(c) + k_nHugePage - 1) & ~uintptr_t(k_nHugePage - 1));
    if (pAligned > c)
        munmap(c, static_cast<size_t>(pAligned - c));
    const size_t nTail = static_cast<size_t>((c + nSize + k_nHugePage) - (pAligned + nSize));
    if (nTail)
        munmap(pAligned + nSize, nTail);
#if defined(MADV_HUGEPAGE)
    madvise(pAligned, nSize, MADV_HUGEPAGE);
#endif
    *pMapped = nSize;
    return pAligned;
}

// Mapped blocks that freed documents gave back, kept for the documents parsed after them: a
// program reads one reply after another, and a fresh mapping costs the system a fault and a
// zeroed huge page for every 2 MiB the tree fills. At most k_nCachedBlocksMax blocks and
// k_nCachedBytesMax bytes are kept; their pages are marked free (MADV_FREE), so that under
// memory pressure the system takes them back without asking (a block taken again is written
// over whole, never read first). The list lives outside the blocks for that reason.
constexpr int k_nCachedBlocksMax = 16;
constexpr size_t k_nCachedBytesMax = 64 * 1024 * 1024;
struct BlockCache_t {
    std::mutex m_Mutex;
    void *m_rgBlocks[k_nCachedBlocksMax];
    size_t m_rgMapped[k_nCachedBlocksMax];
    int m_nBlocks = 0;
    size_t m_nBytes = 0;
};
// Never destroyed: a document may be freed while the program's statics are being destroyed.
BlockCache_t &BlockCache()
{
    static BlockCache_t *s_pCache = new BlockCache_t;
    return *s_pCache;
}

// A cached mapping of exactly the huge-page rounded size of nBytes, or null.
void *TakeCachedMapping(size_t nBytes, size_t *pMapped)
{
    const size_t nSize = (nBytes + k_nHugePage - 1) & ~(k_nHugePage - 1);
    BlockCache_t &c = BlockCache();
    std::lock_guard<std::mutex> lock(c.m_Mutex);
    for (int i = c.m_nBlocks; i-- > 0;) {
        if (c.m_rgMapped[i] != nSize)
            continue;
        void *p = c.m_rgBlocks[i];
        c.m_nBytes -= nSize;
        --c.m_nBlocks;
        c.m_rgBlocks[i] = c.m_rgBlocks[c.m_nBlocks];
        c.m_rgMapped[i] = c.m_rgMapped[c.m_nBlocks];
        *pMapped = nSize;
        return p;
    }
    return nullptr;
}

// Keeps the mapping for a later document when there is room, else unmaps it.
void GiveBackMapping(void *p, size_t nMapped)
{
    BlockCache_t &c = BlockCache();
    {
        std::lock_guard<std::mutex> lock(c.m_Mutex);
        if (c.m_nBlocks < k_nCachedBlocksMax && c.m_nBytes + nMapped <= k_nCachedBytesMax) {
#if defined(MADV_FREE)
            madvise(p, nMapped, MADV_FREE);
#endif
            c.m_rgBlocks[c.m_nBlocks] = p;
            c.m_rgMapped[c.m_nBlocks++] = nMapped;
            c.m_nBytes += nMapped;
            return;
        }
    }
    munmap(p, nMapped);
}

NodeArena::Block *NewBlock(size_t nSize)
{
    if (nSize > SIZE_MAX - NodeArena::Block::kHeader)
        throw std::bad_alloc();
    const size_t nTotal = NodeArena::Block::kHeader + nSize;
    size_t nMapped = 0;
    void *p = nullptr;
    if (nTotal >= k_nMappedBlockMin) {
        p = TakeCachedMapping(nTotal, &nMapped);
        if (!p)
            p = MapHugeAligned(nTotal, &nMapped);
    }
    if (!p)
        p = ::operator new(nTotal);
    auto *pBlock = static_cast<NodeArena::Block *>(p);
    // A mapping serves all of its huge pages: a last page touched only by a few bytes would
    // still cost a whole huge page.
    pBlock->m_nSize = nMapped ? nMapped - NodeArena::Block::kHeader : nSize;
    pBlock->m_nMapped = nMapped;
    return pBlock;
}

void DeleteBlock(NodeArena::Block *pBlock)
{
    if (pBlock->m_nMapped)
        GiveBackMapping(pBlock, pBlock->m_nMapped);
    else
        ::operator delete(pBlock);
}
} // namespace

void TrimArenaCache()
{
    BlockCache_t &c = BlockCache();
    std::lock_guard<std::mutex> lock(c.m_Mutex);
    for (int i = 0; i < c.m_nBlocks; ++i)
        munmap(c.m_rgBlocks[i], c.m_rgMapped[i]);
    c.m_nBlocks = 0;
    c.m_nBytes = 0;
}

NodeArena *NodeArena::Create() { return new NodeArena(); }

void *NodeArena::AllocateSlow(size_t nBytes)
{
    // Blocks double up to 4 MiB; a request larger than a quarter of the next block gets a
    // block of its own so that the current one keeps serving small requests.
    const size_t kMaxBlock = 4 * 1024 * 1024;
    bool bOwnBlock = nBytes > m_nNextBlock / 4;
    size_t nSize = bOwnBlock ? nBytes : m_nNextBlock;
    Block *pBlock = NewBlock(nSize);
    pBlock->m_pNext = m_pBlocks;
    m_pBlocks = pBlock;
    if (bOwnBlock)
        return pBlock->Data();
    if (m_nNextBlock < kMaxBlock)
        m_nNextBlock *= 2;
    m_pCur = pBlock->Data() + nBytes;
    m_pEnd = pBlock->Data() + pBlock->m_nSize;
    return pBlock->Data();
}

bool NodeArena::Owns(const void *p) const
{
    const char *c = static_cast<const char *>(p);
    for (Block *b = m_pBlocks; b; b = b->m_pNext) {
        if (c >= b->Data() && c < b->Data() + b->m_nSize)
            return true;
    }
    return false;
}

void NodeArena::Free()
{
    for (Block *b = m_pBlocks; b;) {
        Block *pNext = b->m_pNext;
        DeleteBlock(b);
        b = pNext;
    }
    delete this;
}

// ---------------------------------------------------------------------------------------------
// String

void String::Init(const char *pText, size_t nSize)
{
    if (nSize == 0) {
        m_pText = EmptyText();
        m_nSize = 0;
        return;
    }
    if (nSize >= k_nHeapFlag - 1)
        throw std::bad_alloc();
    m_pText = static_cast<char *>(::operator new(nSize + 1));
    memcpy(m_pText, pText, nSize);
    m_pText[nSize] = '\0';
    m_nSize = nSize | k_nHeapFlag;
}

void String::assign(const char *pText, size_t nSize)
{
    // Copied before the old text goes: the new text may be part of it.
    String copy(pText, nSize);
    *this = std::move(copy);
}

std::ostream &operator<<(std::ostream &os, const String &s)
{
    return os << s.view();
}

// ---------------------------------------------------------------------------------------------
// Object

size_t Object::LowerBound(std::string_view key) const
{
    size_t lo = 0, hi = m_Members.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (CompareKeys(m_Members[mid].first, key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

Object::const_iterator Object::find(std::string_view key) const
{
    size_t i = LowerBound(key);
    if (i < m_Members.size() && CompareKeys(m_Members[i].first, key) <= 0)
        return m_Members.begin() + i;
    return m_Members.end();
}

Object::iterator Object::find(std::string_view key)
{
    size_t i = LowerBound(key);
    if (i < m_Members.size() && CompareKeys(m_Members[i].first, key) <= 0)
        return m_Members.begin() + i;
    return m_Members.end();
}

Value &Object::operator[](std::string_view key)
{
    size_t i = LowerBound(key);
    if (i < m_Members.size() && CompareKeys(m_Members[i].first, key) <= 0)
        return m_Members[i].second;
    return m_Members.insert(m_Members.begin() + i, Member(String(key), Value()))->second;
}

void Object::insert_or_assign(std::string_view key, Value value)
{
    (*this)[key] = std::move(value);
}

bool Object::erase(std::string_view key)
{
    auto it = find(key);
    if (it == m_Members.end())
        return false;
    m_Members.erase(it);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Value storage

void Value::InitType(int32 kind)
{
    Destroy();
    switch (kind) {
    case kObject: new (&_object) Object(); break;
    case kArray: new (&_array) Array(); break;
    case kString: new (&_string) tjson::String(); break;
    case kNumber: _double = 0.0; break;
    case kBool: _bool = false; break;
    case kNull: break;
    default: Assert(false); kind = kNull; break;
    }
    _type = kind;
}

void Value::CopyConstruct(const Value &other)
{
    switch (other._type) {
    case kObject: new (&_object) Object(other._object); break;
    case kArray: new (&_array) Array(other._array); break;
    case kString: new (&_string) tjson::String(other._string); break;
    case kNumber: _double = other._double; break;
    case kBool: _bool = other._bool; break;
    case kNull: break;
    default: Assert(false); _type = kNull; return;
    }
    _type = other._type;
}

Value &Value::operator=(const Value &other)
{
    if (this == &other)
        return *this;
    Touch();
    if (_type != other._type) {
        // Copy first: the other value may live inside this one.
        Value copy(other);
        Destroy();
        _type = kNull;
        MoveConstruct(copy);
        return *this;
    }
    switch (_type) {
    case kObject: _object = other._object; break;
    case kArray: _array = other._array; break;
    case kString: _string = other._string; break;
    case kNumber: _double = other._double; break;
    case kBool: _bool = other._bool; break;
    default: break;
    }
    return *this;
}

Value &Value::operator=(Value &&other) noexcept
{
    if (this == &other)
        return *this;
    Touch();
    other.Touch();
    if (_type != other._type) {
        Value taken(std::move(other));
        Destroy();
        _type = kNull;
        MoveConstruct(taken);
        return *this;
    }
    switch (_type) {
    case kObject: { Object o(std::move(other._object)); other._object.clear(); _object = std::move(o); break; }
    case kArray: { Array a(std::move(other._array)); other._array.clear(); _array = std::move(a); break; }
    case kString: { tjson::String s(std::move(other._string)); _string = std::move(s); break; }
    case kNumber: _double = other._double; break;
    case kBool: _bool = other._bool; break;
    default: break;
    }
    return *this;
}

Value &Value::operator=(const char *pszText)
{
    if (_type == kString) {
        if (pszText != _string.c_str())
            _string.assign(pszText, strlen(pszText));
        return *this;
    }
    tjson::String s(pszText);
    InitType(kString);
    _string = std::move(s);
    return *this;
}

Value &Value::operator=(const std::string &s)
{
    if (_type == kString) {
        _string.assign(s.data(), s.size());
        return *this;
    }
    tjson::String copy(s);
    InitType(kString);
    _string = std::move(copy);
    return *this;
}

template <typename T>
Value &Value::TakeOver(T &src, int32 kind, T Value::*pMember)
{
    // Taken first: the source may live inside this value.
    T taken(std::move(src));
    src.clear();
    Touch();
    if (_type != kind)
        InitType(kind);
    this->*pMember = std::move(taken);
    return *this;
}

Value &Value::operator=(std::string &&s)
{
    // The text is copied (a std::string's buffer cannot be taken over); the source is left
    // empty as after a move.
    *this = static_cast<const std::string &>(s);
    s.clear();
    return *this;
}

Value &Value::operator=(const Object &o)
{
    Object copy(o);
    return *this = std::move(copy);
}

Value &Value::operator=(Object &&o)
{
    return TakeOver(o, kObject, &Value::_object);
}

Value &Value::operator=(const Array &a)
{
    Array copy(a);
    return *this = std::move(copy);
}

Value &Value::operator=(Array &&a)
{
    return TakeOver(a, kArray, &Value::_array);
}

void Value::SetEmptyObject()
{
    Touch();
    if (_type == kObject)
        _object.clear();
    else
        InitType(kObject);
}

void Value::SetEmptyArray()
{
    Touch();
    if (_type == kArray)
        _array.clear();
    else
        InitType(kArray);
}

void Value::SetUint64String(uint64 n)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%llu", static_cast<unsigned long long>(n));
    *this = buf;
}

// ---------------------------------------------------------------------------------------------
// Lookups and direct access

const Value *Value::FindMember(const std::string &key) const
{
    if (_type != kObject)
        return nullptr;
    auto it = _object.find(std::string_view(key));
    return it == _object.end() ? nullptr : &it->second;
}

const Value *Value::FindMember(const char *pszKey) const
{
    if (_type != kObject)
        return nullptr;
    auto it = _object.find(std::string_view(pszKey));
    return it == _object.end() ? nullptr : &it->second;
}

const Value *Value::FindMemberOfType(const char *pszKey, int32 kind) const
{
    const Value *p = FindMember(pszKey);
    return p && p->_type == kind ? p : nullptr;
}

const Value *Value::FindMemberOfType(const std::string &key, int32 kind) const
{
    const Value *p = FindMember(key);
    return p && p->_type == kind ? p : nullptr;
}

const Value *Value::FindArrayItem(uint64 index, int32 kind) const
{
    if (_type != kArray || index >= _array.size())
        return nullptr;
    const Value &v = _array[index];
    return v._type == kind ? &v : nullptr;
}

const Value *Value::GetDummyNull()
{
    static const Value dummy;
    Assert(dummy.IsNull());
    return &dummy;
}

const Value *Value::GetDummyEmptyObject()
{
    static const Value dummy{ Object() };
    Assert(dummy.ObjectSize() == 0);
    return &dummy;
}

const Value *Value::GetDummyEmptyArray()
{
    static const Value dummy{ Array() };
    Assert(dummy.ArraySize() == 0);
    return &dummy;
}

const Object &Value::Members() const
{
    Assert(_type == kObject);
    return _type == kObject ? _object : GetDummyEmptyObject()->_object;
}

Object &Value::Members()
{
    Touch();
    Assert(_type == kObject);
    if (_type != kObject)
        InitType(kObject);
    return _object;
}

const Array &Value::Elements() const
{
    Assert(_type == kArray);
    return _type == kArray ? _array : GetDummyEmptyArray()->_array;
}

Array &Value::Elements()
{
    Touch();
    Assert(_type == kArray);
    if (_type != kArray)
        InitType(kArray);
    return _array;
}

const Value &Value::operator[](size_t i) const
{
    Assert(_type == kArray);
    if (_type != kArray || i >= _array.size())
        return *GetDummyNull();
    return _array[i];
}

const tjson::String &Value::String() const
{
    Assert(_type == kString);
    static const tjson::String s_empty;
    return _type == kString ? _string : s_empty;
}

tjson::String &Value::String()
{
    Touch();
    Assert(_type == kString);
    if (_type != kString)
        InitType(kString);
    return _string;
}

// ---------------------------------------------------------------------------------------------
// Conversions

namespace {

// "%g" of a number, with a decimal comma of the current locale turned into a full stop.
std::string FormatNumber(double d)
{
    char buf[64];
    snprintf(buf, sizeof(buf), "%g", d);
    if (char *comma = strchr(buf, ','))
        *comma = '.';
    return buf;
}

// Reads the whole text with one scanf conversion; white space may stand before and after.
template <typename T>
bool ScanWhole(const String &s, const char *pszFormat, T *pOut)
{
    T v{};
    int nEnd = -1, nAfterSpace = -1;
    if (sscanf(s.c_str(), pszFormat, &v, &nEnd, &nAfterSpace) < 1 || nAfterSpace < 0)
        return false;
    if (static_cast<size_t>(nAfterSpace) != s.size())
        return false;
    *pOut = v;
    return true;
}

} // namespace

int Value::ToString(std::string &out) const
{
    switch (_type) {
    case kNull: out.clear(); return 0;
    case kString: out.assign(_string.data(), _string.size()); return 0;
    case kNumber: out = FormatNumber(_double); return 0;
    case kBool: out = _bool ? "true" : "false"; return 0;
    case kObject:
    case kArray: return 1;
    default: Assert(false); return 1;
    }
}

int Value::ToBool(bool &out) const
{
    switch (_type) {
    case kNull: out = false; return 0;
    case kString:
        if (strcasecmp(_string.c_str(), "true") == 0 && _string.size() == 4) { out = true; return 0; }
        if (strcasecmp(_string.c_str(), "false") == 0 && _string.size() == 5) { out = false; return 0; }
        if (_string == "1") { out = true; return 0; }
        if (_string == "0") { out = false; return 0; }
        return 1;
    case kNumber:
        if (std::isnan(_double))
            return 1;
        out = _double != 0.0;
        return 0;
    case kBool: out = _bool; return 0;
    case kObject:
    case kArray: return 1;
    default: Assert(false); return 1;
    }
}

int Value::ToDouble(double &out) const
{
    switch (_type) {
    case kNull: out = 0.0; return 0;
    case kString: return ScanWhole(_string, "%lf%n %n", &out) ? 0 : 1;
    case kNumber: out = _double; return 0;
    case kObject:
    case kArray:
    case kBool: return 1;
    default: Assert(false); return 1;
    }
}

int Value::ToInt(int32 &out) const
{
    switch (_type) {
    case kString: {
        // Read wide and saturated as numbers are: "%d" would wrap a text past the int range.
        long long v;
        if (!ScanWhole(_string, "%lld%n %n", &v))
            return 1;
        out = v >= 2147483647 ? 2147483647 : v <= -2147483647 - 1 ? -2147483647 - 1 : static_cast<int32>(v);
        return 0;
    }
    case kNumber:
        // Out of range numbers saturate; NaN has no integer value.
        if (std::isnan(_double))
            return 1;
        if (_double >= 2147483647.0)
            out = 2147483647;
        else if (_double <= -2147483648.0)
            out = -2147483647 - 1;
        else
            out = static_cast<int32>(_double);
        return 0;
    case kNull:
    case kObject:
    case kArray:
    case kBool: return 1;
    default: Assert(false); return 1;
    }
}

int Value::ToUint64(uint64 &out) const
{
    switch (_type) {
    case kString: {
        unsigned long long v;
        if (!ScanWhole(_string, "%llu%n %n", &v))
            return 1;
        // "%llu" takes "-1" as 2^64 - 1; a negative text is refused as a negative number is.
        if (v != 0 && strchr(_string.c_str(), '-'))
            return 1;
        out = v;
        return 0;
    }
    case kNumber:
        if (std::isnan(_double) || _double < 0.0)
            return 1;
        Assert(_double < (double)(1ULL << 53 ));
        // 2^64 and above saturate.
        out = _double >= 18446744073709551616.0 ? ~0ull : static_cast<uint64>(_double);
        return 0;
    case kNull:
    case kObject:
    case kArray:
    case kBool: return 1;
    default: Assert(false); return 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Parser

namespace {
enum : uint8 {
    k_CharPlain = 0,
    k_CharQuote = 1,
    k_CharBackslash = 2,
    k_CharControl = 3,
};
struct StringCharClass_t {
    uint8 m_Class[256];
    constexpr StringCharClass_t() : m_Class()
    {
        for (int i = 0; i < 0x20; ++i)
            m_Class[i] = k_CharControl;
        m_Class[int('"')] = k_CharQuote;
        m_Class[int('\\')] = k_CharBackslash;
    }
};
constexpr StringCharClass_t k_StringChars;

inline int HexDigit(uint8 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool IsDigit(uint8 c) { return c >= '0' && c <= '9'; }

// CompareKeys for two keys of the parse: their texts start on 8-byte boundaries of the arena
// (or are the empty text) and their storage runs to the end of the 8-byte word that holds the
// terminating zero, so they compare a word at a time. A word of b is read only when every
// earlier byte of a equals b's and is not zero, so neither read passes the word of a zero.
inline int CompareArenaKeys(const char *a, const char *b)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte order of the word comparison");
    for (;; a += 8, b += 8) {
        uint64 x, y;
        memcpy(&x, a, 8);
        memcpy(&y, b, 8);
        const uint64 nDiff = x ^ y;
        const uint64 nZero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
        if (nDiff | nZero) {
            // The lowest set bit of each is exact (little-endian byte order): the first byte
            // that differs and the first zero byte of a.
            int nStop = __builtin_ctzll(nDiff | nZero) / 8;
            return int(static_cast<uint8>(a[nStop])) - int(static_cast<uint8>(b[nStop]));
        }
    }
}

// The first byte at or after p that ends a run of plain string content: a double quote, a
// backslash or a control byte (or end). Sixteen bytes at a time while that many are left.
inline const uint8 *SkipPlainStringBytes(const uint8 *p, const uint8 *end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                                    _mm_cmpeq_epi8(_mm_max_epu8(x, control), control));
        int mask = _mm_movemask_epi8(stop);
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && k_StringChars.m_Class[*p] == k_CharPlain)
        ++p;
    return p;
}
} // namespace

// The parser's stacks of elements and members waiting for their container. They grow by
// relocating their entries with Parser::Relocate, which keeps arena texts in place (a move of a
// String would copy its text to the heap).
template <typename T>
class ParseStack {
public:
    ParseStack() = default;
    ParseStack(const ParseStack &) = delete;
    ParseStack &operator=(const ParseStack &) = delete;
    ~ParseStack()
    {
        Truncate(0);
        ::operator delete(m_p);
    }
    size_t size() const { return m_n; }
    T &operator[](size_t i) { return m_p[i]; }
    T *data() { return m_p; }
    size_t Push()
    {
        if (m_n == m_nCap)
            Grow();
        new (m_p + m_n) T();
        return m_n++;
    }
    void Truncate(size_t n)
    {
        while (m_n > n)
            m_p[--m_n].~T();
    }
    // Drops the entries at and above n once their container is built. Each holds only what
    // the parse put there or what relocation left: arena texts, scalars, containers marked
    // untouched, emptied containers that borrow the arena (the values of a repeated key are
    // not relocated). Their destructors would release nothing, so they are not run.
    void DropRelocated(size_t n) { m_n = n; }

private:
    void Grow();
    T *m_p = nullptr;
    size_t m_n = 0;
    size_t m_nCap = 0;
};

class Parser {
public:
    Parser(ParseContext &ctx, const char *begin, const char *end)
        : m_Ctx(ctx), m_pBegin(reinterpret_cast<const uint8 *>(begin)), m_pEnd(reinterpret_cast<const uint8 *>(end)),
          m_p(m_pBegin), m_pArena(NodeArena::Create())
    {
    }
    ~Parser()
    {
        // Entries left on the stacks after an error borrow the arena: they go first.
        m_ValueStack.Truncate(0);
        m_MemberStack.Truncate(0);
        m_pArena->Seal();
        m_pArena->Release();
    }

    // Ends the filling of the arena: containers moved out of the parsed tree from now on take
    // references of their own.
    void Seal() { m_pArena->Seal(); }

    // Moves src into dst, a null value, leaving src without storage. Arena texts keep their
    // place: dst ends up in a container of the same arena.
    static void Relocate(Value &dst, Value &src)
    {
        switch (src._type) {
        case kString:
            new (&dst._string) String();
            dst._string.StealText(src._string);
            dst._type = kString;
            return;
        case kNumber:
            dst._double = src._double;
            dst._type = kNumber;
            return;
        case kBool:
            dst._bool = src._bool;
            dst._type = kBool;
            return;
        case kNull:
            return;
        default:
            dst.MoveConstruct(src);
            dst._bParsedUntouched = src._bParsedUntouched;
            return;
        }
    }
    static void Relocate(Object::Member &dst, Object::Member &src)
    {
        dst.first.StealText(src.first);
        Relocate(dst.second, src.second);
    }
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    bool ParseDocument(Value &out)
    {
        SkipWhite();
        if (m_p >= m_pEnd)
            return Error(m_p, "Unexpected end-of-input");
        if (!ParseValue(ValueSlot{ &out }))
            return false;
        SkipWhite();
        // Any remaining byte is extra text, bytes of 0x80 and above included.
        if (m_p < m_pEnd)
            return Error(m_p, "Extra text starting with character 0x%02x='%c'", *m_p, *m_p);
        return true;
    }

private:
    bool Error(const uint8 *at, const char *pszFormat, ...) KBASE_PRINTF_FORMAT(3, 4)
    {
        char buf[256];
        va_list args;
        va_start(args, pszFormat);
        vsnprintf(buf, sizeof(buf), pszFormat, args);
        va_end(args);
        m_Ctx.error = buf;
        m_Ctx.error_line = m_nLine;
        m_Ctx.error_offset = static_cast<int32>(at - m_pBegin);
        return false;
    }

    bool EndOfInput() { return Error(m_pEnd, "Unexpected end-of-input"); }

    void SkipWhite()
    {
        // Most tokens follow each other directly.
        if (m_p < m_pEnd && *m_p > ' ' && *m_p != '/')
            return;
        while (m_p < m_pEnd) {
            uint8 c = *m_p;
            if (c == ' ' || c == '\t') {
                ++m_p;
            } else if (c == '\n' || c == '\r') {
                ++m_p;
                if (m_p < m_pEnd && (*m_p == '\n' || *m_p == '\r') && *m_p != c)
                    ++m_p;
                ++m_nLine;
            } else if (c == '/' && m_Ctx.allow_comments && m_p + 1 < m_pEnd && m_p[1] == '/') {
                m_p += 2;
                while (m_p < m_pEnd && *m_p != '\n' && *m_p != '\r')
                    ++m_p;
            } else {
                break;
            }
        }
    }

    bool NotAValue(const uint8 *at) { return Error(at, "Input starting with character '%c' (0x%02x) not a valid JSON value", *at, *at); }

    bool Literal(const char *pszWord, size_t n)
    {
        if (static_cast<size_t>(m_pEnd - m_p) < n || memcmp(m_p, pszWord, n) != 0)
            return NotAValue(m_p);
        m_p += n;
        return true;
    }

    // Where a value is parsed to: a fresh null value, found through the slot only when it is
    // written. Containers grow the parser stacks while their contents are parsed, so a slot
    // on a stack is found again by its index rather than held by reference.
    // Texts of elements and members live in the arena and the containers among them are marked
    // as untouched parsed containers; the text of a top-level string value gets heap storage,
    // since no container holds the arena for it.
    struct ValueSlot {
        static constexpr bool k_bNested = false;
        Value *m_pValue;
        Value &operator()() const { return *m_pValue; }
    };
    struct ElementSlot {
        static constexpr bool k_bNested = true;
        ParseStack<Value> *m_pStack;
        size_t m_nIndex;
        Value &operator()() const { return (*m_pStack)[m_nIndex]; }
    };
    struct MemberSlot {
        static constexpr bool k_bNested = true;
        ParseStack<Object::Member> *m_pStack;
        size_t m_nIndex;
        Value &operator()() const { return (*m_pStack)[m_nIndex].second; }
    };

    template <typename Slot>
    bool ParseValue(Slot slot)
    {
        switch (*m_p) {
        case '"': {
            Value &out = slot();
            new (&out._string) String();
            out._type = kString;
            return ParseString(out._string, Slot::k_bNested);
        }
        case '-': case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
            return ParseNumber(slot());
        case '[':
            if (m_nDepth >= m_Ctx.max_depth)
                return Error(m_p, "Nesting depth limit (%d) exceeded", m_Ctx.max_depth);
            return ParseArray(slot);
        case '{':
            if (m_nDepth >= m_Ctx.max_depth)
                return Error(m_p, "Nesting depth limit (%d) exceeded", m_Ctx.max_depth);
            return ParseObjectValue(slot);
        case 't': {
            if (!Literal("true", 4))
                return false;
            Value &out = slot();
            out._bool = true;
            out._type = kBool;
            return true;
        }
        case 'f': {
            if (!Literal("false", 5))
                return false;
            Value &out = slot();
            out._bool = false;
            out._type = kBool;
            return true;
        }
        case 'n':
            return Literal("null", 4);
        default:
            return NotAValue(m_p);
        }
    }

    bool TrailingCommaRefused() { return Error(m_p, "JSON value required here. (Strict parsing mode; trailing comma not permitted)"); }

    // Elements and members are gathered on parser-owned stacks and moved into containers of
    // exactly the right size at the closing bracket or brace, so each container is allocated
    // once.
    template <typename Slot>
    bool ParseArray(Slot slot)
    {
        ++m_p;
        SkipWhite();
        if (m_p >= m_pEnd)
            return EndOfInput();
        if (*m_p == ']') {
            ++m_p;
            Value &out = slot();
            new (&out._array) Array();
            out._type = kArray;
            out._bParsedUntouched = Slot::k_bNested;
            return true;
        }
        ++m_nDepth;
        const size_t nBase = m_ValueStack.size();
        for (;;) {
            const size_t nSlot = m_ValueStack.Push();
            if (!ParseValue(ElementSlot{ &m_ValueStack, nSlot }))
                return false;
            SkipWhite();
            if (m_p >= m_pEnd)
                return EndOfInput();
            if (*m_p == ']') {
                ++m_p;
                break;
            }
            if (*m_p != ',')
                return Error(m_p, "Expected ']' or ',' but found '%c' (0x%02x) instead", *m_p, *m_p);
            ++m_p;
            SkipWhite();
            if (m_p >= m_pEnd)
                return EndOfInput();
            if (*m_p == ']') {
                if (!m_Ctx.allow_trailing_comma)
                    return TrailingCommaRefused();
                ++m_p;
                break;
            }
        }
        Value &out = slot();
        new (&out._array) Array(NodeAllocator<Value>(m_pArena));
        out._type = kArray;
        out._bParsedUntouched = Slot::k_bNested;
        const size_t n = m_ValueStack.size() - nBase;
        out._array.reserve(n);
        for (size_t i = 0; i < n; ++i)
            Relocate(out._array.emplace_back(), m_ValueStack[nBase + i]);
        m_ValueStack.DropRelocated(nBase);
        --m_nDepth;
        return true;
    }

    bool KeyExpected() { return Error(m_p, "Expected '\"' to begin JSON object key, but found '%c' (0x%02x) instead", *m_p, *m_p); }

    template <typename Slot>
    bool ParseObjectValue(Slot slot)
    {
        ++m_p;
        SkipWhite();
        if (m_p >= m_pEnd)
            return EndOfInput();
        if (*m_p == '}') {
            ++m_p;
            Value &out = slot();
            new (&out._object) Object();
            out._type = kObject;
            out._bParsedUntouched = Slot::k_bNested;
            return true;
        }
        if (*m_p != '"')
            return KeyExpected();
        ++m_nDepth;
        const size_t nBase = m_MemberStack.size();
        for (;;) {
            const size_t nSlot = m_MemberStack.Push();
            if (!ParseString(m_MemberStack[nSlot].first, true))
                return false;
            SkipWhite();
            if (m_p >= m_pEnd)
                return EndOfInput();
            if (*m_p != ':')
                return Error(m_p, "Expected ':' but found '%c' (0x%02x) instead", *m_p, *m_p);
            ++m_p;
            SkipWhite();
            if (m_p >= m_pEnd)
                return EndOfInput();
            if (!ParseValue(MemberSlot{ &m_MemberStack, nSlot }))
                return false;
            SkipWhite();
            if (m_p >= m_pEnd)
                return EndOfInput();
            if (*m_p == '}') {
                ++m_p;
                break;
            }
            if (*m_p != ',')
                return Error(m_p, "Expected '}' or ',' but found '%c' (0x%02x) instead", *m_p, *m_p);
            ++m_p;
            SkipWhite();
            if (m_p >= m_pEnd)
                return EndOfInput();
            if (*m_p == '}') {
                if (!m_Ctx.allow_trailing_comma)
                    return TrailingCommaRefused();
                ++m_p;
                break;
            }
            if (*m_p != '"')
                return KeyExpected();
        }
        Value &out = slot();
        new (&out._object) Object(NodeAllocator<Object::Member>(m_pArena));
        out._type = kObject;
        out._bParsedUntouched = Slot::k_bNested;
        BuildObject(out._object, nBase);
        m_MemberStack.DropRelocated(nBase);
        --m_nDepth;
        return true;
    }

    // Members arrive in input order. They are put in key order through a sorted list of their
    // positions, so each member is moved once; of a run of equal keys the first keeps its place
    // and takes the last value.
    void BuildObject(Object &obj, size_t nBase)
    {
        Object::Member *pMembers = m_MemberStack.data() + nBase;
        const uint32 n = static_cast<uint32>(m_MemberStack.size() - nBase);
        auto less = [pMembers](uint32 a, uint32 b) { return CompareArenaKeys(pMembers[a].first.c_str(), pMembers[b].first.c_str()) < 0; };
        const size_t nOrderBase = m_Order.size();
        for (uint32 i = 0; i < n; ++i)
            m_Order.push_back(i);
        uint32 *pOrder = m_Order.data() + nOrderBase;
        bool bSorted = true;
        for (uint32 i = 1; i < n && bSorted; ++i)
            bSorted = less(i - 1, i);
        if (!bSorted) {
            if (n <= 16) {
                // Small objects: a stable insertion sort of the positions.
                for (uint32 i = 1; i < n; ++i) {
                    uint32 x = pOrder[i];
                    uint32 j = i;
                    for (; j > 0 && less(x, pOrder[j - 1]); --j)
                        pOrder[j] = pOrder[j - 1];
                    pOrder[j] = x;
                }
            } else {
                std::stable_sort(pOrder, pOrder + n, less);
            }
        }
        Object::Members_t &members = obj.m_Members;
        members.reserve(n);
        for (uint32 i = 0; i < n;) {
            uint32 j = i + 1;
            if (!bSorted) {
                while (j < n && !less(pOrder[i], pOrder[j]))
                    ++j;
            }
            Object::Member &first = pMembers[pOrder[i]];
            Object::Member &last = pMembers[pOrder[j - 1]];
            Object::Member &m = members.emplace_back();
            m.first.StealText(first.first);
            Relocate(m.second, last.second);
            i = j;
        }
        m_Order.resize(nOrderBase);
    }

    // At the opening quote. The text goes to the arena or to the heap.
    bool ParseString(String &out, bool bArena)
    {
        const uint8 *pStart = ++m_p;
        const uint8 *p = pStart;
        size_t nSaved = 0; // bytes that escapes save against their text
        for (;;) {
            p = SkipPlainStringBytes(p, m_pEnd);
            if (p >= m_pEnd)
                return Error(pStart, "Unterminated string");
            uint8 c = *p;
            if (c == '"')
                break;
            if (c != '\\') {
                if (c == '\n' || c == '\r')
                    return Error(p, "Newline character (0x%02x) in string. (Missing closing quote?)", c);
                return Error(p, "Control character 0x%02x is illegal in string", c);
            }
            if (p + 1 >= m_pEnd)
                return Error(pStart, "Unterminated string");
            uint8 e = p[1];
            switch (e) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                nSaved += 1;
                p += 2;
                break;
            case 'u': {
                if (m_pEnd - (p + 2) < 4)
                    return Error(p + 1, "End of input during \\u escape sequence");
                int v = 0;
                for (int i = 0; i < 4; ++i) {
                    int h = HexDigit(p[2 + i]);
                    if (h < 0)
                        return Error(p + 2 + i, "Character 0x%02x is not a hex digit; invalid \\u-escaped sequence", p[2 + i]);
                    v = v * 16 + h;
                }
                nSaved += v < 0x80 ? 5 : v < 0x800 ? 4 : 3;
                p += 6;
                break;
            }
            default:
                if (e >= 0x21)
                    return Error(p + 1, "Invalid escape sequence '\\%c' in string", e);
                return Error(p + 1, "Character 0x%2x is not valid after '\\' in string", e);
            }
        }
        const uint8 *pClose = p;
        m_p = pClose + 1;
        size_t nRaw = static_cast<size_t>(pClose - pStart);
        char *d = NewText(out, nRaw - nSaved, bArena);
        if (nSaved == 0) {
            CopyText(d, pStart, nRaw);
            return true;
        }
        char *dEnd = d + out.size();
        for (p = pStart; p < pClose;) {
            if (*p != '\\') {
                if (d >= dEnd)
                    return Error(pStart, "Internal parse BUG, or buffer modified while parsing");
                *d++ = static_cast<char>(*p++);
                continue;
            }
            uint8 e = p[1];
            char ch;
            switch (e) {
            case '"': ch = '"'; break;
            case '\\': ch = '\\'; break;
            case '/': ch = '/'; break;
            case 'b': ch = 0x08; break;
            case 'f': ch = 0x0C; break;
            case 'n': ch = 0x0A; break;
            case 'r': ch = 0x0D; break;
            case 't': ch = 0x09; break;
            case 'u': {
                int v = (HexDigit(p[2]) << 12) | (HexDigit(p[3]) << 8) | (HexDigit(p[4]) << 4) | HexDigit(p[5]);
                char enc[3];
                int n;
                if (v < 0x80) {
                    enc[0] = static_cast<char>(v);
                    n = 1;
                } else if (v < 0x800) {
                    enc[0] = static_cast<char>(0xC0 | (v >> 6));
                    enc[1] = static_cast<char>(0x80 | (v & 0x3F));
                    n = 2;
                } else {
                    enc[0] = static_cast<char>(0xE0 | (v >> 12));
                    enc[1] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
                    enc[2] = static_cast<char>(0x80 | (v & 0x3F));
                    n = 3;
                }
                if (dEnd - d < n)
                    return Error(pStart, "Internal parse BUG, or buffer modified while parsing");
                memcpy(d, enc, n);
                d += n;
                p += 6;
                continue;
            }
            default: return Error(p, "Internal parse BUG");
            }
            if (d >= dEnd)
                return Error(pStart, "Internal parse BUG, or buffer modified while parsing");
            *d++ = ch;
            p += 2;
        }
        if (d != dEnd)
            return Error(pStart, "Internal parse BUG, or buffer modified while parsing");
        return true;
    }

    // Most texts are short: fixed-size copies of overlapping words beat a library call.
    static void CopyText(char *d, const uint8 *s, size_t n)
    {
        if (n >= 8 && n <= 16) {
            memcpy(d, s, 8);
            memcpy(d + n - 8, s + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            memcpy(d, s, 4);
            memcpy(d + n - 4, s + n - 4, 4);
        } else {
            memcpy(d, s, n);
        }
    }

    // Gives out (an empty string) storage for nSize bytes and their terminating zero.
    char *NewText(String &out, size_t nSize, bool bArena)
    {
        if (nSize == 0)
            return out.m_pText;
        if (!bArena) {
            char *p = static_cast<char *>(::operator new(nSize + 1));
            p[nSize] = '\0';
            out.m_pText = p;
            out.m_nSize = nSize | String::k_nHeapFlag;
            return p;
        }
        char *p = static_cast<char *>(m_pArena->Allocate(nSize + 1));
        p[nSize] = '\0';
        out.m_pText = p;
        out.m_nSize = nSize;
        return p;
    }

    bool ParseNumber(Value &out)
    {
        const uint8 *pStart = m_p;
        const uint8 *p = m_p;
        bool bNegative = false;
        if (*p == '-') {
            bNegative = true;
            ++p;
            if (p >= m_pEnd)
                return Error(p, "Unexpected end-of-input");
            if (!IsDigit(*p))
                return Error(p, "Expected digit after '-' in JSON number, found 0x%02x instead", *p);
        }
        uint64 nMantissa = 0;
        int nDigits = 0;
        if (*p == '0') {
            ++p;
            if (p < m_pEnd && IsDigit(*p))
                return Error(pStart, "Leading zeros / octal format not allowed in JSON number");
            nDigits = 1;
        } else {
            while (p < m_pEnd && IsDigit(*p)) {
                nMantissa = nMantissa * 10 + (*p - '0');
                ++nDigits;
                ++p;
            }
        }
        bool bInteger = true;
        bool bAllDigitsKept = nDigits <= 19; // nMantissa holds every digit of the text
        int nFractionDigits = 0;
        if (p < m_pEnd && *p == '.') {
            bInteger = false;
            ++p;
            for (; p < m_pEnd && IsDigit(*p); ++p) {
                if (nDigits < 19) {
                    nMantissa = nMantissa * 10 + (*p - '0');
                    ++nDigits;
                    ++nFractionDigits;
                } else {
                    bAllDigitsKept = false;
                }
            }
        }
        int nExponent = 0;
        if (p < m_pEnd && (*p == 'e' || *p == 'E')) {
            bInteger = false;
            ++p;
            bool bNegativeExponent = false;
            if (p < m_pEnd && (*p == '+' || *p == '-'))
                bNegativeExponent = *p++ == '-';
            if (p >= m_pEnd)
                return Error(p, "Unexpected end-of-input");
            if (!IsDigit(*p))
                return Error(p, "Digit is required after exponent in JSON number; found 0x%02x instead", *p);
            for (; p < m_pEnd && IsDigit(*p); ++p) {
                if (nExponent < 100000)
                    nExponent = nExponent * 10 + (*p - '0');
            }
            if (bNegativeExponent)
                nExponent = -nExponent;
        }
        if (p - pStart > 255)
            return Error(pStart, "JSON number contains too many characters");
        m_p = p;

        double d;
        const int nPower = nExponent - nFractionDigits;
        if (bInteger && nDigits <= 19) {
            // Exact integer text: the conversion to double rounds like the C library's reading.
            d = static_cast<double>(nMantissa);
            if (bNegative)
                d = -d;
        } else if (bAllDigitsKept && nMantissa <= (1ull << 53) && nPower >= -22 && nPower <= 22) {
            // The digits and the power of ten are both exact doubles, so one multiplication or
            // division rounds the true value correctly, as the C library's reading does.
            static const double k_Pow10[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
            d = static_cast<double>(nMantissa);
            d = nPower < 0 ? d / k_Pow10[-nPower] : d * k_Pow10[nPower];
            if (bNegative)
                d = -d;
        } else if (!ReadDouble(pStart, p, &d)) {
            AssertMsg(false, "Parse bug");
            return Error(pStart, "Invalid number");
        }
        out._double = d;
        out._type = kNumber;
        return true;
    }

    // Reads the number text exactly; out-of-range values go through the C library so that they
    // become infinity or zero as it reads them.
    static bool ReadDouble(const uint8 *pStart, const uint8 *pEnd, double *pOut)
    {
        const char *s = reinterpret_cast<const char *>(pStart);
        const char *e = reinterpret_cast<const char *>(pEnd);
        auto r = std::from_chars(s, e, *pOut);
        if (r.ec == std::errc() && r.ptr == e)
            return true;
        char buf[256];
        size_t n = static_cast<size_t>(e - s);
        if (n >= sizeof(buf))
            return false;
        memcpy(buf, s, n);
        buf[n] = '\0';
        const char *pszPoint = localeconv()->decimal_point;
        if (char *dot = strchr(buf, '.'))
            *dot = pszPoint && *pszPoint ? *pszPoint : '.';
        char *pEndConv = nullptr;
        *pOut = strtod(buf, &pEndConv);
        return pEndConv == buf + n;
    }

    ParseContext &m_Ctx;
    const uint8 *m_pBegin;
    const uint8 *m_pEnd;
    const uint8 *m_p;
    int32 m_nLine = 1;
    int32 m_nDepth = 0;
    ParseStack<Value> m_ValueStack;
    ParseStack<Object::Member> m_MemberStack;
    std::vector<uint32> m_Order;
    NodeArena *m_pArena;
};

template <typename T>
void ParseStack<T>::Grow()
{
    size_t nCap = m_nCap ? m_nCap * 2 : 256;
    if (nCap > PTRDIFF_MAX / sizeof(T))
        throw std::bad_alloc();
    T *p = static_cast<T *>(::operator new(nCap * sizeof(T)));
    // The old entries go as DropRelocated drops them.
    for (size_t i = 0; i < m_n; ++i) {
        new (p + i) T();
        Parser::Relocate(p[i], m_p[i]);
    }
    ::operator delete(m_p);
    m_p = p;
    m_nCap = nCap;
}

bool Value::Parse(const char *begin, const char *end, ParseContext *pContext)
{
    ParseContext local;
    ParseContext &ctx = pContext ? *pContext : local;
    ctx.error.clear();
    ctx.error_line = 0;
    ctx.error_offset = 0;
    Assert(begin <= end);
    if (end < begin)
        end = begin;
    while (end > begin && end[-1] == '\0')
        --end;
    Parser parser(ctx, begin, end);
    Value result;
    bool bOk = parser.ParseDocument(result);
    parser.Seal();
    if (!bOk) {
        InitType(kNull);
        return false;
    }
    // The top container takes its reference on the arena here (the arena is sealed).
    *this = std::move(result);
    return true;
}

bool Value::ParseOfType(const char *begin, const char *end, ParseContext *pContext, int32 kind, const char *pszKindName)
{
    ParseContext local;
    ParseContext &ctx = pContext ? *pContext : local;
    if (!Parse(begin, end, &ctx))
        return false;
    if (_type != kind) {
        char buf[256];
        snprintf(buf, sizeof(buf), "Failed to parse JSON %s", pszKindName);
        ctx.error = buf;
        ctx.error_line = 1;
        ctx.error_offset = 0;
        return false;
    }
    return true;
}

bool Value::ParseObject(const char *begin, const char *end, ParseContext *pContext)
{
    if (ParseOfType(begin, end, pContext, kObject, "object"))
        return true;
    SetEmptyObject();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Writer

class Writer {
public:
    explicit Writer(const char *pszIndent) : m_pszIndent(pszIndent), m_nIndentLen(pszIndent ? strlen(pszIndent) : 0) {}

    void Write(const Value &v)
    {
        switch (v._type) {
        case kNull: m_Out += "null"; break;
        case kBool: m_Out += v._bool ? "true" : "false"; break;
        case kNumber: m_Out += FormatNumber(v._double); break;
        case kString: WriteString(v._string.c_str(), strlen(v._string.c_str())); break;
        case kArray:
            if (v._array.empty()) {
                m_Out += "[]";
                break;
            }
            m_Out += '[';
            Open();
            for (size_t i = 0; i < v._array.size(); ++i) {
                if (i)
                    Separate();
                Write(v._array[i]);
            }
            Close();
            m_Out += ']';
            break;
        case kObject: {
            if (v._object.empty()) {
                m_Out += "{}";
                break;
            }
            m_Out += '{';
            Open();
            bool bFirst = true;
            for (const auto &m : v._object) {
                if (!bFirst)
                    Separate();
                bFirst = false;
                WriteString(m.first.data(), m.first.size());
                m_Out += m_nIndentLen ? ": " : ":";
                Write(m.second);
            }
            Close();
            m_Out += '}';
            break;
        }
        default:
            Assert(false);
            m_Out += "null";
            break;
        }
    }

    std::string m_Out;

private:
    void NewLine()
    {
        m_Out += '\n';
        for (int i = 0; i < m_nLevel; ++i)
            m_Out.append(m_pszIndent, m_nIndentLen);
    }
    void Open()
    {
        ++m_nLevel;
        if (m_nIndentLen)
            NewLine();
    }
    void Separate()
    {
        m_Out += ',';
        if (m_nIndentLen)
            NewLine();
    }
    void Close()
    {
        --m_nLevel;
        if (m_nIndentLen)
            NewLine();
    }

    void WriteString(const char *s, size_t n)
    {
        m_Out += '"';
        const char *run = s;
        for (size_t i = 0; i < n; ++i) {
            uint8 c = static_cast<uint8>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            m_Out.append(run, s + i - run);
            run = s + i + 1;
            switch (c) {
            case '"': m_Out += "\\\""; break;
            case '\\': m_Out += "\\\\"; break;
            case 0x08: m_Out += "\\b"; break;
            case 0x09: m_Out += "\\t"; break;
            case 0x0A: m_Out += "\\n"; break;
            case 0x0C: m_Out += "\\f"; break;
            case 0x0D: m_Out += "\\r"; break;
            default: {
                static const char k_Hex[] = "0123456789abcdef";
                char esc[7] = { '\\', 'u', '0', '0', k_Hex[c >> 4], k_Hex[c & 15], 0 };
                m_Out += esc;
                break;
            }
            }
        }
        m_Out.append(run, s + n - run);
        m_Out += '"';
    }

    const char *m_pszIndent;
    size_t m_nIndentLen;
    int m_nLevel = 0;
};

std::string Value::WriteJSON(const char *pszIndent) const
{
    Writer w(pszIndent);
    w.Write(*this);
    return std::move(w.m_Out);
}

} // namespace tjson
