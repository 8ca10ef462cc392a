function (newDoc, oldDoc, userCtx) {
  // validate_doc_update of a child's database (design document _design/tuvo).
  // tuvo-class puts the child's account name into `child` when it uploads
  // it: the stand-in server used by the tests passes no security object to
  // this function, so the owner cannot be read from there.
  //
  // Only the child's own account writes, only record documents, each once:
  //   _id      CHILD:DEVICE:COUNTER (DEVICE 16 of 0-9a-f, COUNTER 12 digits)
  //   game     "spell" or "mystery"
  //   level    "A" to "D" for spell, "" for mystery
  //   word     1 to 8 of A-Z and the apostrophe
  //   outcome  "right first try", "right second try", "spelled out" (spell);
  //            "won", "lost" (mystery)
  //   day      YYYY-MM-DD
  //   listId   "built-in", "review", "own", or a class list's id list:...
  // and no other field. A record is never changed or deleted.
  var child = '@CHILD@';
  function refuse(why) { throw({forbidden: 'tuvo: ' + why}); }
  if (userCtx.name !== child) refuse('only the child writes their records');
  if (oldDoc && !oldDoc._deleted) refuse('a record is kept once and never changed');
  if (newDoc._deleted) refuse('a record is never deleted');
  var id = newDoc._id;
  var match = /^([a-z0-9]+):([0-9a-f]{16}):([0-9]{12})$/.exec(id);
  if (!match || match[1] !== child) refuse('a record id is CHILD:DEVICE:COUNTER');
  var allowed = {_id: 1, _rev: 1, _revisions: 1, game: 1, level: 1, word: 1, outcome: 1, day: 1, listId: 1};
  for (var key in newDoc) {
    if (!allowed.hasOwnProperty(key)) refuse('a record has no field ' + key);
  }
  var outcomes = {
    spell: ['right first try', 'right second try', 'spelled out'],
    mystery: ['won', 'lost']
  };
  if (newDoc.game !== 'spell' && newDoc.game !== 'mystery') refuse('game is spell or mystery');
  if (typeof newDoc.level !== 'string' ||
      (newDoc.game === 'spell' ? !/^[A-D]$/.test(newDoc.level) : newDoc.level !== '')) {
    refuse('level is A to D for spell, empty for mystery');
  }
  if (typeof newDoc.word !== 'string' || !/^[A-Z']{1,8}$/.test(newDoc.word)) refuse('word is 1 to 8 of A-Z and \'');
  if (outcomes[newDoc.game].indexOf(newDoc.outcome) < 0) refuse('outcome does not fit the game');
  if (typeof newDoc.day !== 'string' || !/^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])$/.test(newDoc.day)) {
    refuse('day is YYYY-MM-DD');
  }
  if (typeof newDoc.listId !== 'string' ||
      !/^(built-in|review|own|list:[0-9A-Za-z_-]{1,60})$/.test(newDoc.listId)) {
    refuse('listId is built-in, review, own or list:...');
  }
}
