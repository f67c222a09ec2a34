// tjson: a JSON value that owns its children, typed lookups that never fail, lenient conversions
// between kinds, a strict parser with exact error reports and a compact or indented writer.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <new>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kbase/dbg.h"
#include "kbase/ktypes.h"

namespace tjson {

enum EType : int32 {
    kNull = 0,
    kObject = 1,
    kArray = 2,
    kString = 3,
    kNumber = 4,
    kBool = 5,
};
// Kind of storage that has been destroyed; no valid value has it.
constexpr int32 kDestroyed = 6;

class Value;

// Parsed trees take their element, member and text storage from one arena per document
// instead of a heap block each. While the parse runs, the parser holds the one reference on the
// arena and the containers it builds only borrow it: a nested container lives inside its parent,
// so the top container of the document, which takes a reference when the parse hands it over,
// keeps the arena alive for the whole tree. Any container copied or moved out of the tree takes
// a reference of its own through its allocator, so storage stays valid for as long as any part
// of the tree lives, wherever it was moved; deep copies get plain heap storage. The arena is
// filled only while the parse runs; afterwards it is sealed and later growth of parsed
// containers uses the heap.
class NodeArena {
public:
    // Never null: running out of memory throws std::bad_alloc. The caller holds the one reference.
    static NodeArena *Create();
    void AddRef() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Free();
    }
    void Seal() { m_bSealed = true; }
    bool Sealed() const { return m_bSealed; }
    // nBytes is at most PTRDIFF_MAX (checked by the caller). Storage is aligned to 8 bytes,
    // enough for every node and text. Never null: a block that cannot be had throws
    // std::bad_alloc, and the arena is left as it was.
    void *Allocate(size_t nBytes)
    {
        nBytes = (nBytes + 7) & ~size_t(7);
        if (static_cast<size_t>(m_pEnd - m_pCur) < nBytes)
            return AllocateSlow(nBytes);
        void *p = m_pCur;
        m_pCur += nBytes;
        return p;
    }
    // Whether p lies in one of the arena's blocks (false for heap storage and null); a walk over
    // the blocks.
    bool Owns(const void *p) const;
    // A block of storage with its header (defined with the arena's code).
    struct Block;

private:
    NodeArena() = default;
    // As Allocate, from a new block (a block of its own for a request over a quarter of the next
    // block's size, so that the current block keeps serving small ones).
    void *AllocateSlow(size_t nBytes);
    void Free();

    std::atomic<size_t> m_nRefs{ 1 };
    bool m_bSealed = false;
    char *m_pCur = nullptr;
    char *m_pEnd = nullptr;
    Block *m_pBlocks = nullptr;
    size_t m_nNextBlock = 64 * 1024;
};

// Large arena blocks of freed documents are kept (up to 64 MiB, their pages free to the system
// under memory pressure) for the documents parsed after them. This gives them back to the
// system now; nothing fails, any thread.
void TrimArenaCache();

// An allocator made or copied while its arena is being filled only borrows the arena (see
// NodeArena); one made or copied after the seal holds a reference. The low bit of the stored
// pointer marks a borrowed arena.
template <typename T>
class NodeAllocator {
public:
    typedef T value_type;
    typedef std::true_type propagate_on_container_move_assignment;
    typedef std::true_type propagate_on_container_swap;
    typedef std::false_type propagate_on_container_copy_assignment;
    typedef std::false_type is_always_equal;

    NodeAllocator() noexcept = default;
    explicit NodeAllocator(NodeArena *pArena) noexcept { Attach(pArena); }
    NodeAllocator(const NodeAllocator &other) noexcept { Attach(other.Arena()); }
    template <typename U>
    NodeAllocator(const NodeAllocator<U> &other) noexcept
    {
        Attach(other.Arena());
    }
    NodeAllocator &operator=(const NodeAllocator &other) noexcept
    {
        if (this != &other) {
            Detach();
            Attach(other.Arena());
        }
        return *this;
    }
    ~NodeAllocator() { Detach(); }

    // Never null: more than PTRDIFF_MAX bytes throws std::bad_array_new_length and running out of
    // memory std::bad_alloc. A sealed arena's allocator takes heap storage.
    T *allocate(size_t n)
    {
        if (n > static_cast<size_t>(PTRDIFF_MAX) / sizeof(T))
            throw std::bad_array_new_length();
        NodeArena *pArena = Arena();
        if (pArena && !pArena->Sealed())
            return static_cast<T *>(pArena->Allocate(n * sizeof(T)));
        return static_cast<T *>(::operator new(n * sizeof(T)));
    }
    void deallocate(T *p, size_t) noexcept
    {
        // Arena storage goes when the arena does.
        NodeArena *pArena = Arena();
        if (!pArena || !pArena->Owns(p))
            ::operator delete(p);
    }
    // Copies of a tree are independent of the arena; never fails.
    NodeAllocator select_on_container_copy_construction() const { return NodeAllocator(); }
    // The arena, borrowed or referenced; null for plain heap storage.
    NodeArena *Arena() const { return reinterpret_cast<NodeArena *>(m_nArena & ~uintptr_t(1)); }
    friend bool operator==(const NodeAllocator &a, const NodeAllocator &b) { return a.Arena() == b.Arena(); }
    friend bool operator!=(const NodeAllocator &a, const NodeAllocator &b) { return a.Arena() != b.Arena(); }

private:
    void Attach(NodeArena *pArena) noexcept
    {
        m_nArena = reinterpret_cast<uintptr_t>(pArena);
        if (!pArena)
            return;
        if (pArena->Sealed())
            pArena->AddRef();
        else
            m_nArena |= 1;
    }
    void Detach() noexcept
    {
        if (m_nArena && !(m_nArena & 1))
            Arena()->Release();
        m_nArena = 0;
    }
    uintptr_t m_nArena = 0;
};

// A byte string with its own length that may hold any bytes, embedded zeros included; the text
// is always followed by a zero byte, so c_str() is the text as a C string. Strings made by the
// program own a heap copy. Strings inside a parsed document point into the document's arena,
// which the document's containers keep alive; moving such a string elsewhere copies its text to
// the heap, so a string never outlives the storage it points to. (That copy is the one
// allocation a move can make; running out of memory there ends the program, as in any
// noexcept move that has to allocate.)
class String {
public:
    String() noexcept : m_pText(EmptyText()), m_nSize(0) {}
    explicit String(const char *pszText) : String(std::string_view(pszText)) {}
    String(const char *pText, size_t nSize) { Init(pText, nSize); }
    explicit String(std::string_view s) { Init(s.data(), s.size()); }
    explicit String(const std::string &s) { Init(s.data(), s.size()); }
    String(const String &other) { Init(other.data(), other.size()); }
    String(String &&other) noexcept { TakeFrom(other); }
    String &operator=(const String &other)
    {
        if (this != &other)
            assign(other.data(), other.size());
        return *this;
    }
    String &operator=(String &&other) noexcept
    {
        if (this != &other) {
            Free();
            TakeFrom(other);
        }
        return *this;
    }
    String &operator=(std::string_view s)
    {
        assign(s.data(), s.size());
        return *this;
    }
    String &operator=(const char *pszText) { return *this = std::string_view(pszText); }
    String &operator=(const std::string &s) { return *this = std::string_view(s); }
    ~String() { Free(); }

    // Replaces the text; the new text may lie inside the old one.
    void assign(const char *pText, size_t nSize);
    void clear() noexcept
    {
        Free();
        m_pText = EmptyText();
        m_nSize = 0;
    }
    const char *data() const { return m_pText; }
    char *data() { return m_pText; }
    const char *c_str() const { return m_pText; }
    // The bytes of the text, zeros included; none of these can fail.
    size_t size() const { return static_cast<size_t>(m_nSize & ~k_nHeapFlag); }
    size_t length() const { return size(); } // never fails
    bool empty() const { return size() == 0; } // never fails
    const char *begin() const { return m_pText; }
    const char *end() const { return m_pText + size(); } // never fails
    char operator[](size_t i) const { return m_pText[i]; }
    std::string_view view() const { return std::string_view(m_pText, size()); } // never fails
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(m_pText, size()); }
    // A copy, which fails only as any std::string does (std::bad_alloc).
    std::string str() const { return std::string(m_pText, size()); }

    friend bool operator==(const String &a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const String &a, const String &b) { return a.view() == b.view(); }
    friend bool operator==(const String &a, const char *b) { return a.view() == std::string_view(b); }
    friend std::ostream &operator<<(std::ostream &os, const String &s);

private:
    friend class Parser;
    // The top bit of m_nSize marks a heap copy that this string frees.
    static constexpr uint64 k_nHeapFlag = 1ull << 63;
    // Eight zero bytes: the parser compares keys a word at a time. Never fails.
    static char *EmptyText() { alignas(8) static char s_szEmpty[8] = {}; return s_szEmpty; }
    void Init(const char *pText, size_t nSize);
    void TakeFrom(String &other) noexcept
    {
        if ((other.m_nSize & k_nHeapFlag) || other.m_nSize == 0) {
            m_pText = other.m_nSize ? other.m_pText : EmptyText();
            m_nSize = other.m_nSize;
        } else {
            // Arena text: the arena may go before this string does.
            Init(other.m_pText, static_cast<size_t>(other.m_nSize));
        }
        other.m_pText = EmptyText();
        other.m_nSize = 0;
    }
    // Takes the other's text as it is, arena text included (the parser's relocation).
    void StealText(String &other) noexcept
    {
        Free();
        m_pText = other.m_pText;
        m_nSize = other.m_nSize;
        other.m_pText = EmptyText();
        other.m_nSize = 0;
    }
    void Free()
    {
        if (m_nSize & k_nHeapFlag)
            ::operator delete(m_pText);
    }

    char *m_pText;
    uint64 m_nSize;
};

// Keys compare as C strings: a key with an embedded zero byte compares as its part before it.
// Object keys are short: an inline byte loop beats a library call. Never fails: below, at or
// above 0 as strcmp gives.
inline int CompareKeys(const String &a, const String &b)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(a.c_str());
    const unsigned char *q = reinterpret_cast<const unsigned char *>(b.c_str());
    while (*p && *p == *q) {
        ++p;
        ++q;
    }
    return int(*p) - int(*q);
}

// The same order for a key given with its length (not necessarily zero-terminated): its end
// counts as a zero byte. Never fails.
inline int CompareKeys(const String &a, std::string_view b)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(a.c_str());
    const unsigned char *q = reinterpret_cast<const unsigned char *>(b.data());
    for (size_t i = 0;; ++i) {
        int c = p[i];
        int d = i < b.size() ? q[i] : 0;
        if (c != d || c == 0)
            return c - d;
    }
}

// Members of an object, held in ascending strcmp order of their keys; keys are unique.
class Object {
public:
    typedef std::pair<String, Value> Member;
    typedef std::vector<Member, NodeAllocator<Member>> Members_t;
    typedef Members_t::iterator iterator;
    typedef Members_t::const_iterator const_iterator;

    Object();
    Object(const Object &other);
    Object(Object &&other) noexcept;
    Object &operator=(const Object &other);
    Object &operator=(Object &&other) noexcept;
    ~Object();

    // Iteration in key order and the member count; none of these fails.
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    size_t size() const;
    bool empty() const;
    void clear();

    // The member whose key compares equal (see CompareKeys), otherwise end().
    const_iterator find(std::string_view key) const;
    iterator find(std::string_view key);
    // The member's value, inserted as null when the key is absent.
    Value &operator[](std::string_view key);
    // Stores the value under the key, replacing the value of a key that is present.
    void insert_or_assign(std::string_view key, Value value);
    // False, with nothing changed, when no member has the key.
    bool erase(std::string_view key);

private:
    friend class Parser;
    explicit Object(const NodeAllocator<Member> &alloc);
    // The index of the first member whose key is not below key, otherwise (none) size().
    size_t LowerBound(std::string_view key) const;

    std::vector<Member, NodeAllocator<Member>> m_Members;
};

typedef std::vector<Value, NodeAllocator<Value>> Array;

struct ParseContext {
    uint8 allow_trailing_comma = 0;
    uint8 allow_comments = 0;
    int32 max_depth = 25;
    std::string error;
    int32 error_line = 0;
    int32 error_offset = 0;
};

// Iterates over the elements of an array that have one kind, skipping the others.
template <int32 kKind>
class TypedArrayIterator;

class Value {
public:
    Value() : _type(kNull) {}
    explicit Value(const char *pszText) : _type(kString) { new (&_string) tjson::String(pszText); }
    explicit Value(const std::string &s) : _type(kString) { new (&_string) tjson::String(s); }
    explicit Value(std::string &&s) : _type(kString) { new (&_string) tjson::String(s); s.clear(); }
    explicit Value(const Object &o) : _type(kObject) { new (&_object) Object(o); }
    explicit Value(Object &&o) : _type(kObject) { new (&_object) Object(std::move(o)); o.clear(); }
    explicit Value(const Array &a) : _type(kArray) { new (&_array) Array(a); }
    explicit Value(Array &&a) : _type(kArray) { new (&_array) Array(std::move(a)); a.clear(); }
    Value(const Value &other) : _type(kNull) { CopyConstruct(other); }
    Value(Value &&other) noexcept : _type(kNull) { MoveConstruct(other); }
    ~Value();

    // Becomes a value of that kind with empty storage (a number 0.0, a bool false); a kind outside
    // EType makes null after a failed assertion.
    void InitType(int32 kind);

    Value &operator=(const Value &other);
    Value &operator=(Value &&other) noexcept;
    Value &operator=(const char *pszText);
    Value &operator=(const std::string &s);
    Value &operator=(std::string &&s);
    Value &operator=(const Object &o);
    Value &operator=(Object &&o);
    Value &operator=(const Array &a);
    Value &operator=(Array &&a);
    void SetEmptyObject();
    void SetEmptyArray();
    void SetUint64String(uint64 n);

    // Lookups: a pointer into this value, or null.
    const Value *FindMember(const char *pszKey) const;
    const Value *FindMember(const std::string &key) const;
    const Value *FindMemberOfType(const char *pszKey, int32 kind) const;
    const Value *FindMemberOfType(const std::string &key, int32 kind) const;
    const Value *FindArrayItem(uint64 index, int32 kind) const;

    // Shared stand-ins for missing items; never modify them. Never null, never fails.
    static const Value *GetDummyNull();
    static const Value *GetDummyEmptyObject();
    static const Value *GetDummyEmptyArray();

    // Kind tests; they never fail.
    int32 Type() const { return _type; }
    bool IsNull() const { return _type == kNull; } // never fails
    // Direct access. Reaching a value as another kind than its own is a failed assertion: a const
    // read then gives an empty stand-in (0, 0.0, false, an empty object, array or string), a
    // writable one first turns the value into an empty value of that kind, its old contents gone.
    size_t ObjectSize() const { Assert(_type == kObject); return _type == kObject ? _object.size() : 0; }
    // 0 when this is not an array (a failed assertion).
    size_t ArraySize() const { Assert(_type == kArray); return _type == kArray ? _array.size() : 0; }
    // As ObjectSize for the other kinds: a const read gives an empty stand-in, a writable one
    // turns the value into that kind. The const operator[] gives the shared null past the end too.
    const Object &Members() const;
    Object &Members();
    const Array &Elements() const;
    Array &Elements();
    const Value &operator[](size_t i) const;
    const tjson::String &String() const;
    tjson::String &String();
    // 0.0 when this is not a number (a failed assertion); the writable form makes it the number 0.
    double Number() const { Assert(_type == kNumber); return _type == kNumber ? _double : 0.0; }
    // As Number, the writable form turning a value of another kind into the number 0.
    double &Number() { Assert(_type == kNumber); if (_type != kNumber) InitType(kNumber); return _double; }
    // False when this is not a bool (a failed assertion); the writable form makes it false.
    bool Bool() const { Assert(_type == kBool); return _type == kBool && _bool; }
    // As Bool, the writable form turning a value of another kind into false.
    bool &Bool() { Assert(_type == kBool); if (_type != kBool) InitType(kBool); return _bool; }

    template <int32 kKind>
    struct TypedRange {
        const Value *m_pArray;
        // Never fail: a value that is not an array gives an empty range.
        TypedArrayIterator<kKind> begin() const;
        TypedArrayIterator<kKind> end() const;
    };
    // The elements of this array that have the kind kKind (nothing when this is not an array).
    template <int32 kKind>
    TypedRange<kKind> ElementsOfType() const { return TypedRange<kKind>{ this }; }

    // Conversions: 0 when converted (output written), 1 when not (output untouched).
    //   ToString: null gives "", numbers "%g", bools "true"/"false"; objects and arrays fail.
    //   ToBool: null false, numbers other than 0 true (NaN fails), the texts true/false in any
    //     case, "1" and "0"; other texts, objects and arrays fail.
    //   ToDouble: null 0.0, numbers, texts that are one number whole (white space around it
    //     allowed); bools, objects and arrays fail.
    //   ToInt, ToUint64: numbers and whole number texts, saturated at the type's limits, ToInt
    //     cutting fractions toward 0; ToUint64 fails for a negative one (a number of 2^53 or
    //     more is a failed assertion, then converted) and NaN; null, bools, objects and arrays
    //     fail.
    int ToString(std::string &out) const;
    int ToBool(bool &out) const;
    int ToDouble(double &out) const;
    int ToInt(int32 &out) const;
    int ToUint64(uint64 &out) const;

    // Parses [begin, end); zero bytes at its end are ignored. On failure the value becomes null and
    // the context holds the error: its message, its line (from 1) and its byte offset from begin.
    // end before begin is a failed assertion and parses as empty input.
    bool Parse(const char *begin, const char *end, ParseContext *pContext = nullptr);
    // As Parse; false too when the document's top value is not of that kind, with the error
    // "Failed to parse JSON <pszKindName>" at line 1, offset 0, and the value keeping what parsed.
    bool ParseOfType(const char *begin, const char *end, ParseContext *pContext, int32 kind, const char *pszKindName);
    // On any failure the value becomes an empty object.
    bool ParseObject(const char *begin, const char *end, ParseContext *pContext = nullptr);

    // Null or empty indent gives compact output. Never fails; a string value is written up to its
    // first zero byte, keys whole (a zero as \u0000).
    std::string WriteJSON(const char *pszIndent = nullptr) const;

private:
    friend class Parser;
    friend class Writer;
    void Destroy();
    void CopyConstruct(const Value &other);
    void MoveConstruct(Value &other);
    template <typename T>
    // Never fails: the storage changes hands and src is left empty.
    Value &TakeOver(T &src, int32 kind, T Value::*pMember);

    void Touch() { _bParsedUntouched = false; }

    int32 _type;
    // Set by the parser on the containers it builds inside a document (not on the document's
    // top value) and cleared by every way to change the container or reach its contents for
    // writing. While it is set the container and everything below it hold only arena storage
    // and borrow the arena, so destroying it has nothing to release and skips the subtree.
    bool _bParsedUntouched = false;
    union {
        Object _object;
        Array _array;
        tjson::String _string;
        double _double;
        bool _bool;
    };
};

// Object members need the complete Value.
inline Object::Object() = default;
inline Object::Object(const NodeAllocator<Member> &alloc) : m_Members(alloc) {}
inline Object::Object(const Object &other) = default;
inline Object::Object(Object &&other) noexcept = default;
inline Object &Object::operator=(const Object &other) = default;
inline Object &Object::operator=(Object &&other) noexcept = default;
inline Object::~Object() = default;
inline Object::iterator Object::begin() { return m_Members.begin(); } // never fails
inline Object::iterator Object::end() { return m_Members.end(); } // never fails
inline Object::const_iterator Object::begin() const { return m_Members.begin(); } // never fails
inline Object::const_iterator Object::end() const { return m_Members.end(); } // never fails
inline size_t Object::size() const { return m_Members.size(); } // never fails
inline bool Object::empty() const { return m_Members.empty(); } // never fails
inline void Object::clear() { m_Members.clear(); }

// Destruction and moves run for every node of a parsed tree; inline so scalars cost nothing.
inline Value::~Value() { Destroy(); }

inline void Value::Destroy()
{
    if (_bParsedUntouched) {
        // Nothing below holds anything of its own: the arena's owner frees it all at once.
        _bParsedUntouched = false;
        _type = kDestroyed;
        return;
    }
    switch (_type) {
    case kObject: _object.~Object(); break;
    case kArray: _array.~Array(); break;
    case kString: std::destroy_at(&_string); break;
    default: break;
    }
    _type = kDestroyed;
}

inline void Value::MoveConstruct(Value &other)
{
    switch (other._type) {
    case kObject: new (&_object) Object(std::move(other._object)); other._object.clear(); break;
    case kArray: new (&_array) Array(std::move(other._array)); other._array.clear(); break;
    case kString: new (&_string) tjson::String(std::move(other._string)); break;
    case kNumber: _double = other._double; break;
    case kBool: _bool = other._bool; break;
    case kNull: break;
    default: Assert(false); _type = kNull; return;
    }
    _type = other._type;
}

template <int32 kKind>
class TypedArrayIterator {
public:
    TypedArrayIterator(const Value *cur, const Value *end) : cur_ptr(cur), end_ptr(end) { SkipOthers(); }
    const Value *end() const { return end_ptr; } // never fails
    TypedArrayIterator &operator++()
    {
        Assert(this->cur_ptr < this->end());
        if (cur_ptr < end_ptr) {
            ++cur_ptr;
            SkipOthers();
        }
        return *this;
    }
    bool operator==(const TypedArrayIterator &x) const
    {
        Assert(this->cur_ptr <= this->end() && x.cur_ptr <= this->end());
        return cur_ptr == x.cur_ptr;
    }
    bool operator!=(const TypedArrayIterator &x) const { return !(*this == x); }
    decltype(auto) operator*() const
    {
        if constexpr (kKind == kString)
            return cur_ptr->String();
        else if constexpr (kKind == kObject)
            return cur_ptr->Members();
        else if constexpr (kKind == kArray)
            return cur_ptr->Elements();
        else if constexpr (kKind == kNumber)
            return cur_ptr->Number();
        else if constexpr (kKind == kBool)
            return cur_ptr->Bool();
        else
            return *cur_ptr;
    }
    // The element it stands at: the array's end (not to be read) once done, null over a value
    // that is not an array.
    const Value *Get() const { return cur_ptr; }

private:
    void SkipOthers()
    {
        while (cur_ptr < end_ptr && cur_ptr->Type() != kKind)
            ++cur_ptr;
    }
    const Value *cur_ptr;
    const Value *end_ptr;
};

template <int32 kKind>
TypedArrayIterator<kKind> Value::TypedRange<kKind>::begin() const
{
    if (m_pArray->Type() != kArray)
        return TypedArrayIterator<kKind>(nullptr, nullptr);
    const Array &a = m_pArray->Elements();
    return TypedArrayIterator<kKind>(a.data(), a.data() + a.size());
}

template <int32 kKind>
TypedArrayIterator<kKind> Value::TypedRange<kKind>::end() const
{
    if (m_pArray->Type() != kArray)
        return TypedArrayIterator<kKind>(nullptr, nullptr);
    const Array &a = m_pArray->Elements();
    return TypedArrayIterator<kKind>(a.data() + a.size(), a.data() + a.size());
}

} // namespace tjson
